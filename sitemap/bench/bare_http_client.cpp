// The least a crawl of the benchmark's site can cost: a client that only asks for the pages and reads the
// answers, over keep-alive connections, with nothing parsed, stored or decided. The crawl benchmark times
// it as a side of its own, so that its figures show what the machine's loopback round trips alone allow.
//
//   bare_http_client PORT CONNECTIONS REQUESTS PAGES
//
// Connection c asks for /p/(i % PAGES).html for i = c, c + CONNECTIONS, ... below REQUESTS, one answer
// at a time, on one thread of its own; a connection the server closes is opened again. Exit code 0 once
// every answer was read whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

int openConnection(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return -1;
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

// The length of a whole answer once its headers are in `have`; 0 while they are not.
size_t answerLength(std::string_view have)
{
    const size_t end = have.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return 0;
    size_t body = 0;
    const std::string_view headers = have.substr(0, end);
    for (size_t at = headers.find("\r\n"); at != std::string_view::npos; at = headers.find("\r\n", at + 2)) {
        const std::string_view line = headers.substr(at + 2, headers.find("\r\n", at + 2) - at - 2);
        if (line.size() > 15 && strncasecmp(line.data(), "Content-Length:", 15) == 0)
            body = size_t(std::strtoul(std::string(line.substr(15)).c_str(), nullptr, 10));
    }
    return end + 4 + body;
}

// One connection's share of the requests; false when an answer could not be read.
bool run(int port, int connection, int connections, int requests, int pages)
{
    std::vector<char> buffer(1 << 20);
    int s = -1;
    for (int i = connection; i < requests;) {
        if (s < 0 && (s = openConnection(port)) < 0)
            return false;
        char request[128];
        const int n = std::snprintf(request, sizeof request, "GET /p/%d.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                    i % pages);
        if (send(s, request, size_t(n), MSG_NOSIGNAL) != n) {
            close(s);
            s = -1;
            continue; // the server closed the connection: asked again on a new one
        }
        size_t have = 0, whole = 0;
        while (whole == 0 || have < whole) {
            const ssize_t got = recv(s, buffer.data() + have, buffer.size() - have, 0);
            if (got <= 0)
                break;
            have += size_t(got);
            if (whole == 0)
                whole = answerLength(std::string_view(buffer.data(), have));
        }
        if (whole != 0 && have >= whole) {
            i += connections;
            continue;
        }
        close(s);
        s = -1;
        if (have != 0)
            return false; // cut in the middle of an answer
    }
    if (s >= 0)
        close(s);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bare_http_client PORT CONNECTIONS REQUESTS PAGES\n");
        return 2;
    }
    const int port = std::atoi(argv[1]), connections = std::atoi(argv[2]), requests = std::atoi(argv[3]),
              pages = std::atoi(argv[4]);
    if (connections < 1 || pages < 1)
        return 2;
    std::vector<char> ok(size_t(connections), 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c)
        threads.emplace_back([&, c] { ok[size_t(c)] = run(port, c, connections, requests, pages); });
    for (std::thread &t : threads)
        t.join();
    for (char k : ok)
        if (!k) {
            std::fprintf(stderr, "an answer could not be read\n");
            return 1;
        }
    return 0;
}
