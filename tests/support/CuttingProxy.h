#pragma once
// A loopback TCP proxy in front of a server (the PostgreSQL test server), for tests of links
// that are cut at a chosen moment. Every connection it accepts is forwarded to the server,
// both ways, until it is cut:
//   - CutAll drops every connection at once, as a network failure or a restarted server does;
//   - SetRefusing(true) drops every new connection as soon as it is made, as a server that is
//     down does, until SetRefusing(false);
//   - CutAfterAnswerTo(marker) arms one cut: the next connection whose client sends `marker`
//     to the server is cut once the server has finished its answer to it (its
//     ready-for-query message, so the statement has run and been committed), and the client
//     is sent none of that answer. CutsMade tells how many armed cuts took place.
// Waits are on sockets only; the destructor drops everything and joins its threads.
// Header-only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gwtest {

class TCuttingProxy {
public:
    TCuttingProxy() = default;
    TCuttingProxy(const TCuttingProxy&) = delete;
    TCuttingProxy& operator=(const TCuttingProxy&) = delete;
    ~TCuttingProxy()
    {
        stopping_ = true;
        if (listen_ >= 0) ::shutdown(listen_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        if (listen_ >= 0) ::close(listen_);
        CutAll();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (std::thread& t : threads) t.join();
    }

    // Listens on a free loopback port and forwards to `targetPort` of loopback; false when no
    // port could be had.
    bool Start(int targetPort)
    {
        target_ = targetPort;
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) return false;
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
        return true;
    }
    int Port() const noexcept { return port_; }

    void CutAll()
    {
        std::lock_guard lock(mutex_);
        for (const std::shared_ptr<TLink>& link : links_) link->Drop();
        links_.clear();
    }
    void SetRefusing(bool refusing) { refusing_ = refusing; }
    void CutAfterAnswerTo(std::string marker)
    {
        std::lock_guard lock(mutex_);
        marker_ = std::move(marker);
    }
    int CutsMade() const noexcept { return cuts_; }

private:
    // One connection: the client's socket and the server's; dropping shuts both down, which
    // ends the forwarding thread's wait.
    struct TLink {
        int client = -1;
        int server = -1;
        void Drop() const noexcept
        {
            ::shutdown(client, SHUT_RDWR);
            if (server >= 0) ::shutdown(server, SHUT_RDWR);
        }
    };

    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    void Accept()
    {
        while (!stopping_) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) {
                if (stopping_) return;
                continue;
            }
            auto link = std::make_shared<TLink>();
            link->client = client;
            if (refusing_) {
                ::close(client);
                continue;
            }
            link->server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = Loopback(target_);
            if (link->server < 0 ||
                ::connect(link->server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                if (link->server >= 0) ::close(link->server);
                ::close(client);
                continue;
            }
            std::lock_guard lock(mutex_);
            links_.push_back(link);
            threads_.emplace_back([this, link] { Forward(link); });
        }
    }

    // Whether `answer` holds the server's ready-for-query message ('Z', length 5, a status).
    static bool HoldsReadyForQuery(std::string_view answer)
    {
        static constexpr char kReady[] = {'Z', 0, 0, 0, 5};
        for (std::size_t at = answer.find('Z'); at != std::string_view::npos; at = answer.find('Z', at + 1)) {
            if (answer.size() < at + 6) return false;
            if (std::memcmp(answer.data() + at, kReady, sizeof kReady) == 0 && std::strchr("ITE", answer[at + 5]) != nullptr)
                return true;
        }
        return false;
    }

    void Forward(const std::shared_ptr<TLink>& link)
    {
        std::string sent;    // the client's latest bytes, while a cut is armed
        std::string answer;  // the server's answer held back once the marker went through
        bool cutting = false;
        char buffer[16384];
        for (;;) {
            pollfd fds[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            bool ended = false;
            for (int side = 0; side < 2 && !ended; ++side) {
                if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                const ssize_t n = ::recv(side == 0 ? link->client : link->server, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ended = true;
                    break;
                }
                const std::string_view bytes(buffer, static_cast<std::size_t>(n));
                if (side == 0 && !cutting) {
                    std::lock_guard lock(mutex_);
                    if (!marker_.empty()) {
                        sent.append(bytes);
                        if (sent.find(marker_) != std::string::npos) {
                            cutting = true;
                            marker_.clear();
                        } else if (sent.size() > marker_.size()) {
                            sent.erase(0, sent.size() - marker_.size());
                        }
                    }
                }
                if (side == 1 && cutting) {
                    answer.append(bytes);
                    if (HoldsReadyForQuery(answer)) {
                        ++cuts_;
                        ended = true;
                    }
                    continue;
                }
                if (!SendAll(side == 0 ? link->server : link->client, bytes)) ended = true;
            }
            if (ended) break;
        }
        link->Drop();
        {
            std::lock_guard lock(mutex_);
            links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
        }
        ::close(link->client);
        ::close(link->server);
    }

    static bool SendAll(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    int target_ = 0;
    int port_ = 0;
    int listen_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<int> cuts_{0};
    std::mutex mutex_;
    std::string marker_;
    std::vector<std::shared_ptr<TLink>> links_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace gwtest
