#include "platform/HelpKeyFilter.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char kProperty[] = "HelpContextID";
constexpr char kSourceName[] = "HelpTopicSource";

// The source of a widget's topic, kept as a child of the widget so that it goes with it.
class HelpTopicSource : public QObject
{
public:
    explicit HelpTopicSource(QObject *owner) : QObject(owner) { setObjectName(QLatin1String(kSourceName)); }
    void setTopic(std::function<int()> topic) { m_topic = std::move(topic); }
    int topic() const { return m_topic ? m_topic() : 0; }

private:
    std::function<int()> m_topic;
};

HelpTopicSource *sourceOf(const QWidget *widget)
{
    return dynamic_cast<HelpTopicSource *>(
        widget->findChild<QObject *>(QLatin1String(kSourceName), Qt::FindDirectChildrenOnly));
}
} // namespace

HelpKeyFilter::HelpKeyFilter(std::function<void(int)> showTopic, QObject *parent)
    : QObject(parent), m_showTopic(std::move(showTopic))
{
}

void HelpKeyFilter::setHelpContext(QWidget *widget, int topic)
{
    if (widget)
        widget->setProperty(kProperty, topic);
}

void HelpKeyFilter::setHelpSource(QWidget *widget, std::function<int()> topic)
{
    if (!widget)
        return;
    HelpTopicSource *source = sourceOf(widget);
    if (!source)
        source = new HelpTopicSource(widget);
    source->setTopic(std::move(topic));
}

int HelpKeyFilter::helpContextOf(const QWidget *widget)
{
    // Up to the window and no further: a dialog without a page of its own opens the contents, not its owner's page.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const HelpTopicSource *source = sourceOf(w))
            return source->topic();
        const QVariant topic = w->property(kProperty);
        if (topic.isValid())
            return topic.toInt();
    }
    // A file dialog without a page of its own opens that of the window that asked for the file.
    if (const auto *dialog = widget ? qobject_cast<const QFileDialog *>(widget->window()) : nullptr) {
        if (const QWidget *asking = dialog->parentWidget()) {
            const QWidget *focus = asking->isWindow() ? asking->focusWidget() : nullptr;
            return helpContextOf(focus ? focus : asking);
        }
    }
    return 0;
}

bool HelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // The key reaches the window system's window first and then the control with the focus: answer it there.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    if (m_showTopic)
        m_showTopic(helpContextOf(widget));
    return true;
}
