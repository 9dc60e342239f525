# The maker's servers for the update tests, on 127.0.0.1 with ports the system picks: an FTP server over a folder
# (one account and anonymous login, no TLS), a web host that answers every GET with "ok" and prints its request line, and a port that takes
# connections and never answers. The first line printed names the three ports; closing stdin ends the servers.
import logging
import os
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, HTTPServer

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
logging.basicConfig(level=logging.ERROR)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
authorizer.add_anonymous(root, perm="elr")
FTPHandler.authorizer = authorizer
ftp = FTPServer(("127.0.0.1", 0), FTPHandler)


class Web(BaseHTTPRequestHandler):
    def do_GET(self):
        print("GET " + self.path, flush=True)
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *args):
        pass


web = HTTPServer(("127.0.0.1", 0), Web)
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(64)

threading.Thread(target=web.serve_forever, daemon=True).start()
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
print("ports %d %d %d" % (ftp.address[1], web.server_port, silent.getsockname()[1]), flush=True)
ftp.serve_forever(handle_exit=False)
