# A loopback update server: serves a folder like `python3 -m http.server`, prints its port, and keeps
# any file whose name contains "stall" hanging after its first bytes (a stalled transfer).
import http.server, os, sys, time

class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if "stall" in self.path:
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            try:
                while True:
                    time.sleep(0.2)
                    self.wfile.write(b"x")
                    self.wfile.flush()
            except Exception:
                return
        return super().do_GET()

    def log_message(self, *args):
        pass

os.chdir(sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
