#include "operate/SpeedDiscWidget.h"

#include "operate/OperatePictures.h"
#include "operate/SpeedDial.h"
#include "operate/ThrottleModel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwips = 15.0;
// The widget's top-left corner in the speed frame's twips: the widget spans the disc and the pointer's path.
constexpr int kLeft = 360;
constexpr int kTop = 480;
constexpr int kWidth = 1680;
constexpr int kHeight = 1500;

double px(double twips) { return twips / kTwips; }

// What an assistive tool reads of the disc: a dial whose value is the speed step the pointer stands at, read out
// with the speed as the panel shows it. The pointer moves by its own keys (arrows, Page Up and Down, Home); a tool
// that sets the value directly is not obeyed, so that no speed reaches the layout except by the panel's own keys.
class SpeedDiscAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SpeedDiscAccessible(SpeedDiscWidget *disc) : QAccessibleWidget(disc, QAccessible::Dial) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return disc()->model().speedText() + QStringLiteral(", step ") + disc()->model().stepText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return disc()->model().stepText().toInt(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return disc()->model().maxStep(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    SpeedDiscWidget *disc() const { return static_cast<SpeedDiscWidget *>(widget()); }
};

QAccessibleInterface *speedDiscAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("SpeedDiscWidget") && object && object->isWidgetType())
        return new SpeedDiscAccessible(static_cast<SpeedDiscWidget *>(object));
    return nullptr;
}

} // namespace

SpeedDiscWidget::SpeedDiscWidget(ThrottleModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // Before anything asks for the disc's accessible interface, which is kept once made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(speedDiscAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The pointer takes the focus from a click or from Tab: a keyboard user moves it and returns it to rest.
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Speed Control - Click and Drag"));
    setAccessibleName(toolTip());
    setFixedSize(sizeHint());
    connect(&m_model, &ThrottleModel::changed, this, [this] {
        update();
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(this, m_model.stepText().toInt());
            QAccessible::updateAccessibility(&event);
        }
    });
}

QSize SpeedDiscWidget::sizeHint() const { return QSize(int(px(kWidth)), int(px(kHeight))); }

QPoint SpeedDiscWidget::discOrigin() { return QPoint(int(px(540 - kLeft)), int(px(660 - kTop))); }

void SpeedDiscWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(px(540 + 660 - kLeft), px(660 + 660 - kTop));
    const double r = px(660);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(c, r, r);
    const bool centreZero = m_model.dialKind() == SpeedDial::Kind::CentreZero;
    static const char *const kZeroMarks[] = {"5", "4", "3", "2", "1", "0", "1", "2", "3", "4", "5"};
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    for (int i = 0; i <= 10; ++i) {
        const double th = (i * 30.0 - 150.0) * std::numbers::pi / 180.0;
        const QPointF dir(std::sin(th), -std::cos(th));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(c + dir * (r - 5), c + dir * r);
        const QString label = centreZero ? QString::fromLatin1(kZeroMarks[i]) : QString::number(i);
        const QPointF at = c + dir * (r - 12);
        p.drawText(QRectF(at.x() - 8, at.y() - 6, 16, 12), Qt::AlignCenter, label);
    }
    // The pointer: 240 twips square, its centre on the 600-twip circle.
    const QPoint tl = SpeedDial::pointerTopLeft(m_model.angle());
    const QRectF box(px(tl.x() - kLeft), px(tl.y() - kTop), px(240), px(240));
    p.drawPixmap(box.toRect(),
                 OperatePictures::pixmap(m_model.pointerLit() ? QStringLiteral("SpdPtOn") : QStringLiteral("SpdPtOff"),
                                         int(box.width())));
}

void SpeedDiscWidget::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF d = (e->position() - QPointF(discOrigin())) * kTwips;
    m_model.clickDisc(d.x(), d.y());
}

void SpeedDiscWidget::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        m_model.pointerKey(e->key());
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void SpeedDiscWidget::focusInEvent(QFocusEvent *e)
{
    m_model.setPointerLit(true);
    QWidget::focusInEvent(e);
}

void SpeedDiscWidget::focusOutEvent(QFocusEvent *e)
{
    m_model.setPointerLit(false);
    QWidget::focusOutEvent(e);
}
