/*
 * Gives platform tests an engine with its services running on private folders, plus helpers for
 * files, silent audio and local HTTP. The fixture points the data and content paths at a new
 * temporary folder before it creates the engine, and its destructor undoes this in reverse. Tests
 * advance time by stepping the engine through Frames. The HTTP server runs on its own thread and
 * shares a stop flag and a request counter with the test through atomics.
 */
#pragma once
// Shared by the platform tests: a fresh data and content folder per test, file helpers, and a
// one-shot HTTP server on 127.0.0.1 that the test starts itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"

namespace engine::test {

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns. Truncating replaces older content.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    // A missing file gives an empty list, and a final newline does not add an empty last line.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A PCM WAV of silence: `frames` samples at `rate` Hz, mono 16-bit.
inline std::string SilentWav(uint32_t rate, uint32_t frames) {
    // WAV numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // machine.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes per mono 16-bit sample. The RIFF size leaves out its own first 8 bytes, which
    // gives 36 bytes of headers plus the data: 4 frames make 8 data bytes, a RIFF size of 44 and a
    // file of 52 bytes.
    uint32_t data = frames * 2;
    return "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
           u16(2) + u16(16) + "data" + u32(data) + std::string(data, '\0');
}

// Each test gets its own data folder and content root; the engine and its platform are made
// after both are set.
class PlatformFixture : public ::testing::Test {
protected:
    PlatformFixture() : root_(MakeRoot()) {
        Application::SetPersistentDataPath(root_ / "data");
        Resources::SetRoot(root_ / "content");
        engine_ = std::make_unique<Engine>();
        // Made up front, as the game does at start-up, so every frame ticks it.
        engine_->Service<PlatformServices>();
    }
    ~PlatformFixture() override {
        // The engine goes first, so its services can still use their paths while they shut down.
        // The folder is removed last, and the error code overload is used because an exception
        // leaving a destructor would end the whole test run.
        engine_.reset();
        Application::SetPersistentDataPath({});
        Resources::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    Engine& engine() { return *engine_; }
    PlatformServices& platform() { return engine_->Service<PlatformServices>(); }
    std::filesystem::path data() const { return root_ / "data"; }
    std::filesystem::path content() const { return root_ / "content"; }
    // Writes a content file and makes the resource index see it.
    void AddContent(const std::string& relative, const std::string& bytes) {
        WriteFile(content() / relative, bytes);
        Resources::Rescan();
    }
    // Runs n whole engine steps of dt seconds each; by default a 60 Hz frame.
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine_->Step(dt);
    }

private:
    static std::filesystem::path MakeRoot() {
        // Together with the process id, the counter keeps folders apart when the same test runs
        // again in one process or when several test processes run at once.
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("ty-platform-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // Parameterised tests have slashes in their names, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        auto p = std::filesystem::temp_directory_path() / name;
        // Process ids get reused, so a folder left by an earlier run could have the same name;
        // clearing it keeps old state out of the test.
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p / "data");
        std::filesystem::create_directories(p / "content");
        return p;
    }

    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
};

// Answers every connection with `reply` (raw bytes, status line included), or holds it open
// without answering when `reply` is empty.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below for Url.
        // Parallel tests therefore do not compete for a fixed one.
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0) {
            // Marks the test as failed without throwing. No thread is started and the port stays
            // 0, which the destructor copes with by testing joinable.
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started after listen has succeeded, so a client may connect as soon as the constructor
        // returns.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        // The order matters: raise the flag, wait for the thread to notice it, then close the
        // listening socket, so the thread never polls a closed descriptor.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& path = "/check") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

    // A port on which nothing listens (bound, then closed again).
    static int ClosedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    // Waits until the socket has something to read, waking every 20 ms to look at the stop flag.
    // False means stop or a poll error, and ends the caller's loop.
    bool Wait(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r > 0) return true;
            if (r < 0) return false;
        }
        return false;
    }
    void Serve() {
        while (Wait(fd_)) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            // Reads until the blank line that ends the headers and ignores any body. The search
            // covers all text so far, so an end mark split over two reads is still found.
            while (request.find("\r\n\r\n") == std::string::npos && Wait(c)) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // Counts a connection before it is answered, including one that closed before sending
            // full headers.
            ++requests_;
            // In this mode the thread stays with its first connection until shutdown, so later
            // ones are never accepted and the count stops at 1.
            if (reply_.empty()) {
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else {
                ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            }
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }

    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace engine::test
