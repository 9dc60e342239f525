// What a restore's menu, or a window that holds values read from the station, says when the connection it was
// chosen or read on no longer stands.
#pragma once

class ConnectionWatch;
class MainWindowHost;
class MessageService;

// True while `watch` still sees the connection it started on; otherwise the wait cursor goes and the user is told
// what happened, and the caller gives back what it took.
bool sameConnectionOrSay(const ConnectionWatch &watch, MainWindowHost &window);

// True while `watch` still sees the connection a window read its values on; otherwise the user is told that
// nothing was written and why, and the caller writes nothing.
bool sameStationOrSay(const ConnectionWatch &watch, MessageService &messages);
