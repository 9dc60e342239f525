#include "DBusReadLimit.h"

#include <QDBusConnection>

#include <dlfcn.h>
#include <limits>

bool keepReadingLargeMessages(const QDBusConnection &connection)
{
    // Qt offers no say over this limit; the library that Qt itself loaded is asked directly.
    using SetLimit = void (*)(void *connection, long size);
    static const auto setLimit = [] {
        void *symbol = dlsym(RTLD_DEFAULT, "dbus_connection_set_max_received_size");
        if (!symbol) {
            if (void *lib = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NOLOAD))
                symbol = dlsym(lib, "dbus_connection_set_max_received_size");
        }
        return reinterpret_cast<SetLimit>(symbol);
    }();
    void *raw = connection.internalPointer();
    if (!setLimit || !raw)
        return false;
    setLimit(raw, std::numeric_limits<long>::max());
    return true;
}
