#pragma once
// A loopback port where nobody answers, for tests of refused connections. The port stays bound (without
// listening) for the object's life, so no other listener of the machine can be given it meanwhile: a
// connection to it is refused every time, however many tests run at once.
//
//     qx::test::ClosedPort closed;
//     fetch(QString("http://127.0.0.1:%1/").arg(closed.Port()));   // connection refused
namespace qx::test {

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    // 0 when no port could be bound.
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace qx::test
