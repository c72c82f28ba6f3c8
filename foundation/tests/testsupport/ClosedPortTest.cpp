// A held, never-listening loopback port: every connection to it is refused and nobody else can take it.
#include "foundation/testsupport/ClosedPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The socket calls expect both the address and the port in network byte order.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

TEST(ClosedPortTest, RefusesEveryConnectionAndKeepsItsPort)
{
    qx::test::ClosedPort closed;
    ASSERT_GT(closed.Port(), 0);
    const sockaddr_in address = loopback(closed.Port());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt gets a new socket, since the state of one whose connect failed is not
        // portable to rely on.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        EXPECT_NE(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        // Checked before close, which could overwrite errno.
        EXPECT_EQ(errno, ECONNREFUSED);
        ::close(fd);
    }
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    // The port is still held by closed, which lives to the end of the test, so a second bind must
    // fail.
    EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(other);
}

} // namespace
