#include "engine/persistence/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

bool Fail(const fs::path& file, std::string_view step, const fs::path& what, int err) {
    Log::Error("Cannot write '{}': {} '{}' failed: {}", file.string(), step, what.string(), ErrnoText(err));
    return false;
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The rename only becomes durable once the folder entry itself is on disk.
bool SyncFolder(const fs::path& file, const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(file, "opening the folder", dir, errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the data itself is already synced.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) return Fail(file, "syncing the folder", dir, err);
    return true;
}

bool Exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

fs::path BackupPathFor(const fs::path& file) {
    fs::path p = file;
    p += ".bak";
    return p;
}

fs::path TempPathFor(const fs::path& file) {
    fs::path p = file;
    p += ".tmp";
    return p;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, const AtomicWriteOptions& options) {
    return WriteFileAtomically(file, {bytes}, options);
}

bool WriteFileAtomically(const fs::path& file, std::initializer_list<std::string_view> parts,
                         const AtomicWriteOptions& options) {
    const fs::path tmp = TempPathFor(file);
    const fs::path bak = BackupPathFor(file);
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");

    // Something other than a file at the path (a folder, a socket) is left alone: replacing it
    // would move it over the backup, and every later save would fail.
    struct stat st;
    const bool exists = ::lstat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Log::Error("Cannot write '{}': something other than a file is there; nothing was changed", file.string());
        return false;
    }

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Fail(file, "creating the folder", dir, ec.value());

    // O_TRUNC: a temp file left by a crash is simply reused.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(file, "creating the temp file", tmp, errno);
    int err = 0;
    bool ok = true;
    for (std::string_view part : parts) ok = ok && WriteAll(fd, part, err);
    std::string_view step = "writing the temp file";
    if (ok && options.fsync && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
        step = "syncing the temp file";
    }
    // close can report a deferred write error (e.g. a full disk on a network share).
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
        step = "closing the temp file";
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return Fail(file, step, tmp, err);
    }

    // The old backup is replaced only by a rename onto it, so there is always a good copy: the
    // file itself, or the backup while the file is being replaced.
    bool oldMovedToBackup = false;
    if (options.keepBackup && exists) {
        const fs::path bakTmp = TempPathFor(bak);
        ::unlink(bakTmp.c_str());
        // A hard link keeps <file> in place the whole time; where links are not supported the
        // old file is renamed, and a load finds it as the backup.
        // Either way the file stays as it was when the backup can't be kept.
        if (::link(file.c_str(), bakTmp.c_str()) == 0) {
            if (::rename(bakTmp.c_str(), bak.c_str()) != 0) {
                err = errno;
                ::unlink(bakTmp.c_str());
                ::unlink(tmp.c_str());
                return Fail(file, "keeping the backup", bak, err);
            }
        } else if (::rename(file.c_str(), bak.c_str()) == 0) {
            oldMovedToBackup = true;
        } else {
            err = errno;
            ::unlink(tmp.c_str());
            return Fail(file, "keeping the backup", bak, err);
        }
    }

    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        err = errno;
        if (oldMovedToBackup) ::rename(bak.c_str(), file.c_str());
        ::unlink(tmp.c_str());
        return Fail(file, "renaming the temp file", tmp, err);
    }
    if (options.fsync) return SyncFolder(file, dir);
    return true;
}

ReadFileResult ReadWholeFile(const fs::path& file, std::size_t maxBytes) {
    ReadFileResult r;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            r.status = ReadStatus::Missing;
        } else {
            r.error = fmt::format("it could not be opened ({})", ErrnoText(errno));
        }
        return r;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.error = "it is not a regular file";
        ::close(fd);
        return r;
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        r.error = fmt::format("it is too large ({} bytes)", st.st_size);
        ::close(fd);
        return r;
    }
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        // The size may have changed since fstat; read to the end, within the limit.
        if (got == r.bytes.size()) {
            if (r.bytes.size() >= maxBytes + 1) break;
            r.bytes.resize(std::min(maxBytes + 1, r.bytes.size() + 4096));
        }
        ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = fmt::format("it could not be read ({})", ErrnoText(errno));
            ::close(fd);
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        r.error = "it is too large";
        r.bytes.clear();
        return r;
    }
    r.bytes.resize(got);
    r.status = ReadStatus::Ok;
    return r;
}

fs::path MoveAside(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    fs::path base = file;
    base += std::string(".corrupt-") + stamp;
    fs::path target = base;
    for (int n = 2; Exists(target); ++n) {
        target = base;
        target += fmt::format("-{}", n);
    }
    if (::rename(file.c_str(), target.c_str()) != 0) {
        Log::Error("Cannot move the damaged file '{}' aside to '{}': {}", file.string(), target.string(),
                   ErrnoText(errno));
        return {};
    }
    return target;
}

}  // namespace engine
