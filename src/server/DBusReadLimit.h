// The D-Bus library stops reading a connection while the messages it has read but not yet freed pass a size
// limit (63 MB unless told otherwise), and starts again when they are freed. Qt frees a call's message on the
// main thread but watches the socket on its own D-Bus thread, so the restart never reaches the socket: one call
// larger than the limit leaves the server deaf to every later call. Lifting the limit keeps the socket read;
// every message is still bounded by the library's own maximum, and the service refuses oversized arguments.
#pragma once

class QDBusConnection;

// False when the library's setting cannot be reached (the connection then keeps the library's default).
bool keepReadingLargeMessages(const QDBusConnection &connection);
