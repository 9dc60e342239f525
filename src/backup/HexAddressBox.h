// A memory address box of the memory windows: hexadecimal digits only, a-f shown as A-F; a fifth character typed
// or pasted is refused with the box's message (one, after the key has been handled) and the text loses its last
// character. Only what the user typed is checked.
#pragma once

#include <QString>

#include <functional>

class MessageService;
class QLineEdit;

namespace hexaddress {

void attach(QLineEdit *box, std::function<MessageService &()> messages, const QString &tooLong);

// Refuses the box's value (a range check of its window): `reset` at once, one message after the handler returns.
void refuse(QLineEdit *box, const QString &message, const QString &reset);

} // namespace hexaddress
