// What a restore's menu says when the connection it was chosen on no longer stands.
#pragma once

class ConnectionWatch;
class MainWindowHost;

// True while `watch` still sees the connection it started on; otherwise the wait cursor goes and the user is told
// what happened, and the caller gives back what it took.
bool sameConnectionOrSay(const ConnectionWatch &watch, MainWindowHost &window);
