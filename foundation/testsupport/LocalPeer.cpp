/*
 * Starts a helper program in a process group of its own, polls until it serves, and later ends the
 * whole group. Start() loops over startOnce(), which spawns one process and then checks, again and
 * again, that it is alive, what it logged, who listens on its port and whether a connection is
 * accepted. The leader's pid in m_pid is also the group's id, so its end is observed without
 * reaping it, and Stop() reaps it last. A failed attempt leaves its process and pipe in the
 * members, and Start() calls Stop() before it tries again or gives up.
 */
#include "LocalPeer.h"

#include "foundation/testsupport/WaitFor.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern char **environ;

namespace qx::test {

namespace {

// A peer whose bind lost its port to another program is started again on a new one, this often at most.
constexpr int kPortAttempts = 8;

// `port` is in host byte order; 0 lets bind() pick a free port.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

QString findProgram(const QString &name)
{
    // A path is returned unchecked, so a wrong one passes the "not installed" test in Start() and
    // shows up as a failed spawn, with its reason in the log.
    if (name.contains(QLatin1Char('/')))
        return name;
    QString exe = QStandardPaths::findExecutable(name);
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return exe;
}

// This process's environment with `changes` ("NAME=value" sets, "NAME" removes).
std::vector<QByteArray> environmentWith(const QStringList &changes)
{
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const QString &change : changes) {
        const QByteArray bytes = change.toLocal8Bit();
        const qsizetype eq = bytes.indexOf('=');
        // The '=' is part of the prefix so that a change to "PATH" leaves "PATHS=x" alone.
        // "HOME=/tmp/a" drops the inherited "HOME=..." and appends itself; plain "HOME" gives the
        // same prefix and appends nothing.
        const QByteArray prefix = (eq < 0 ? bytes : bytes.left(eq)) + '=';
        std::erase_if(env, [&](const QByteArray &e) { return e.startsWith(prefix); });
        if (eq >= 0)
            env.push_back(bytes);
    }
    return env;
}

// The pointers borrow the strings' own buffers: `strings` must outlive the result and stay
// unchanged while it is used. The closing null is how posix_spawn finds the end of argv and envp.
std::vector<char *> pointers(std::vector<QByteArray> &strings)
{
    std::vector<char *> out;
    for (QByteArray &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Inodes of the sockets listening on TCP `port`, at any local address.
std::set<unsigned long> listeningInodes(int port)
{
    std::set<unsigned long> inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        FILE *f = std::fopen(table, "re");
        if (!f)
            continue;
        char line[512];
        std::fgets(line, sizeof line, f); // the heading
        while (std::fgets(line, sizeof line, f)) {
            // "  0: 0100007F:A1B2 00000000:0000 0A 00000000:00000000 00:00000000 00000000  0  0 12345 ..."
            char local[64] = {}, state[8] = {};
            unsigned long inode = 0;
            // From the sample line this takes local "0100007F:A1B2", state "0A" and inode 12345; a
            // line of another shape is passed over.
            if (std::sscanf(line, " %*d: %63s %*s %7s %*s %*s %*s %*d %*d %lu", local, state, &inode) != 3)
                continue;
            const char *colon = std::strrchr(local, ':');
            // The port is in hexadecimal: A1B2 is 41394. State 0A is LISTEN, so connections that
            // merely use the same local port don't count.
            if (colon && std::strtol(colon + 1, nullptr, 16) == port && std::strcmp(state, "0A") == 0)
                inodes.insert(inode);
        }
        std::fclose(f);
    }
    return inodes;
}

// The process group of process `pid`, or -1.
pid_t groupOf(const char *pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE *f = std::fopen(path, "re");
    if (!f)
        return -1;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    const char *end = std::strrchr(text, ')');
    int ppid = 0, group = -1;
    char state = 0;
    // Scanning starts after the last ')': "42 (a) b) S 1 40 ..." gives state S, parent 1 and group
    // 40.
    if (!end || std::sscanf(end + 1, " %c %d %d", &state, &ppid, &group) != 3)
        return -1;
    return group;
}

// Looks through the process's open descriptors for a link such as "socket:[12345]" whose inode is
// in the set. A process that has ended, or whose descriptors may not be read, counts as not
// holding it.
bool holdsSocket(const char *pid, const std::set<unsigned long> &inodes)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/fd", pid);
    DIR *fds = ::opendir(path);
    if (!fds)
        return false;
    bool found = false;
    while (dirent *fd = ::readdir(fds)) {
        char link[64], target[128];
        std::snprintf(link, sizeof link, "/proc/%s/fd/%s", pid, fd->d_name);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        // "." and ".." are not links, so readlink fails on them and they are skipped here.
        if (n <= 0)
            continue;
        target[n] = 0;
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// Waits up to `ms` for process `pid` to end, leaving it unreaped (its number stays taken, so that its
// group can still be signalled safely); true once it has ended.
bool waitEnded(pid_t pid, int ms)
{
    // Zeroed because waitid with WNOHANG also returns 0 when the child is still running; si_pid
    // then stays 0, which tells the two cases apart.
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
        return true;
    // A pidfd becomes readable when its process ends, so poll can wait for that with a time limit,
    // which waitid has no argument for.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0;
    pollfd p{pidfd, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&p, 1, ms);
    while (ready < 0 && errno == EINTR);
    ::close(pidfd);
    return ready > 0;
}

} // namespace

// The kernel picks the port on bind to port 0, and the socket is closed without ever listening.
// Returns 0 when no port could be had.
int UnusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool AcceptsConnection(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    timeval bound{1, 0}; // a full backlog on a busy machine must not hold the wait
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    const sockaddr_in address = loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

PortListener ListenerOn(pid_t group, int port)
{
    const std::set<unsigned long> inodes = listeningInodes(port);
    if (inodes.empty())
        return PortListener::Nobody;
    // Most peers listen in the process started, the group's leader: asked first, it spares a walk of /proc.
    char leader[16];
    std::snprintf(leader, sizeof leader, "%d", int(group));
    if (holdsSocket(leader, inodes))
        return PortListener::Group;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return PortListener::Other;
    // Somebody does listen by now, so the answer stays Other unless a member of the group is found
    // with the socket.
    PortListener found = PortListener::Other;
    while (dirent *entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        // The group is compared first, so descriptors are walked just for the group's own
        // processes.
        if (groupOf(entry->d_name) == group && holdsSocket(entry->d_name, inodes)) {
            found = PortListener::Group;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

bool GroupListensOn(pid_t group, int port)
{
    return ListenerOn(group, port) == PortListener::Group;
}

LocalPeer::LocalPeer() = default;

LocalPeer::~LocalPeer() { Stop(); }

QByteArray LocalPeer::Log() const
{
    QFile f(m_dir.filePath(QStringLiteral("peer.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WNOWAIT leaves an ended leader unreaped, so m_pid still names the group for Stop(). The end is
// remembered in m_ended together with the exit code; a death by signal leaves m_status at -1.
bool LocalPeer::Alive() const
{
    if (!m_pid || m_ended)
        return false;
    siginfo_t info{};
    if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid) {
        m_ended = true;
        m_status = info.si_code == CLD_EXITED ? info.si_status : -1;
        return false;
    }
    return true;
}

void LocalPeer::Stop()
{
    m_ready = false;
    m_port = 0;
    if (m_input >= 0) {
        ::close(m_input); // a peer that serves until its input closes ends here
        m_input = -1;
    }
    if (!m_pid)
        return;
    // A leader that has already ended skips the polite request and its wait; the SIGKILL below
    // still reaches whatever is left of its group.
    if (!m_ended) {
        ::kill(-m_pid, SIGTERM);
        if (!waitEnded(m_pid, 10000)) {
            ::kill(-m_pid, SIGKILL);
            waitEnded(m_pid, 10000);
        }
    }
    // What the group started outside the leader goes too; the leader is reaped last, so that its number,
    // which names the group, cannot be another program's meanwhile.
    ::kill(-m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    // With m_pid at 0 a second Stop() does nothing more. m_problem, m_restarts and the log file
    // are kept, so they can be read after a failed Start().
    m_pid = 0;
    m_ended = false;
    m_status = -1;
}

void LocalPeer::fail(const QString &reason)
{
    m_problem = QStringLiteral("%1 is not ready: %2").arg(m_program, reason);
    const QByteArray log = Log().trimmed();
    // The log's last 8000 bytes are quoted, where the reason for an end usually stands.
    m_problem += log.isEmpty() ? QStringLiteral(" (it wrote nothing)")
                               : QStringLiteral("; its log:\n") + QString::fromLocal8Bit(log.right(8000));
    if (!m_restarts.isEmpty())
        m_problem += QStringLiteral("\nstarts given up before: ") + m_restarts.join(QStringLiteral("; "));
}

LocalPeer::Attempt LocalPeer::startOnce(const Spec &spec, int port)
{
    const QStringList args = spec.Args ? spec.Args(port) : QStringList();
    std::vector<QByteArray> argv{findProgram(spec.Program).toLocal8Bit()};
    for (const QString &a : args)
        argv.push_back(a.toLocal8Bit());
    std::vector<QByteArray> env = environmentWith(spec.Env);

    int input[2];
    // O_CLOEXEC keeps the peer from inheriting the write end; holding it, the peer would never see
    // its input close. The dup2 onto descriptor 0 gives it the read end without that flag.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return Attempt::Ended;
    const QByteArray log = m_dir.filePath(QStringLiteral("peer.log")).toLocal8Bit();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], 0);
    // O_TRUNC empties the log at each start, so ReadyLine cannot match what an earlier attempt
    // wrote.
    posix_spawn_file_actions_addopen(&files, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered as the child's own pid, which is why kill(-m_pid) reaches
    // it.
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char *> argvp = pointers(argv), envp = pointers(env);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, argv[0].constData(), &files, &attr, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    ::close(input[0]);
    // posix_spawn returns the error number itself. The reason is written to the log, where fail()
    // picks it up, and m_pid stays 0, so Stop() has no process to signal.
    if (started != 0) {
        ::close(input[1]);
        QFile f(QString::fromLocal8Bit(log));
        if (f.open(QIODevice::WriteOnly))
            f.write("cannot be started: " + QByteArray(std::strerror(started)) + '\n');
        return Attempt::Ended;
    }
    m_pid = pid;
    m_input = input[1];

    const QRegularExpression readyLine(spec.ReadyLine, QRegularExpression::MultilineOption);
    bool ended = false, taken = false;
    // True from the lambda ends the wait but does not by itself mean ready: `ended` and `taken`
    // say why it stopped. The checks run in order, each pass starting afresh, so ReadyWhen may be
    // called several times.
    const bool ready = WaitFor([&] {
        if (!Alive()) {
            ended = true;
            return true;
        }
        if (!spec.ReadyLine.isEmpty()) {
            const QRegularExpressionMatch m = readyLine.match(QString::fromLocal8Bit(Log()));
            if (!m.hasMatch())
                return false;
            // With "port (\\d+)" and the output "port 40123", the captured 40123 replaces the port
            // passed in and is the one connected to below.
            if (readyLine.captureCount() > 0)
                port = m.captured(1).toInt();
        }
        if (spec.GivePort) {
            // Another program's listener on the port: the peer cannot have it, whether or not it ends.
            const PortListener listener = ListenerOn(m_pid, port);
            if (listener == PortListener::Other) {
                taken = true;
                return true;
            }
            if (listener == PortListener::Nobody)
                return false;
        }
        // A peer with no port, given or reported, skips the connection and is judged by ReadyLine
        // and ReadyWhen.
        if (port > 0 && !AcceptsConnection(port))
            return false;
        if (spec.ReadyWhen && !spec.ReadyWhen())
            return false;
        // Ready, unless it ended meanwhile.
        ended = !Alive();
        return true;
    });
    if (taken)
        return Attempt::PortTaken;
    if (ended)
        return Attempt::Ended;
    if (!ready)
        return Attempt::TimedOut;
    m_port = port;
    return Attempt::Ready;
}

bool LocalPeer::Start(const Spec &spec)
{
    Stop();
    m_problem.clear();
    m_restarts.clear();
    m_program = spec.Program;
    if (findProgram(spec.Program).isEmpty()) {
        m_problem = QStringLiteral("%1 is not installed").arg(spec.Program);
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        const int port = spec.GivePort ? UnusedLoopbackPort() : 0;
        const Attempt a = startOnce(spec, port);
        if (a == Attempt::Ready) {
            m_ready = true;
            return true;
        }
        // A timeout is final even for a peer given a port; new ports are tried after an end or a
        // taken port.
        if (a == Attempt::TimedOut) {
            fail(QStringLiteral("not serving after %1 s").arg(kWaitBound.count() / 1000));
            Stop();
            return false;
        }
        // It ended, or another program holds its port: it is started again on a new one.
        const QString why = a == Attempt::PortTaken ? QStringLiteral("another program took it")
                            : m_status >= 0         ? QStringLiteral("it ended with code %1").arg(m_status)
                                                    : QStringLiteral("it ended");
        // Without GivePort the first end is final. With it, the eighth failed start gives up, and
        // Restarts() then holds the seven before it.
        if (!spec.GivePort || attempt == kPortAttempts) {
            fail(spec.GivePort ? QStringLiteral("port %1: %2 (%3 ports tried)").arg(port).arg(why).arg(attempt) : why);
            Stop();
            return false;
        }
        m_restarts << QStringLiteral("port %1: %2").arg(port).arg(why);
        Stop();
    }
}

} // namespace qx::test
