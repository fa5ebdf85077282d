// SPDX-License-Identifier: MIT
#include "puzzle_tool/tool_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "puzzle_tool/puzzle_data.h"

namespace fs = std::filesystem;

namespace {

output_step failing_step = output_step::none;

bool step_fails(output_step step, int error) {
    if (failing_step != step) return false;
    errno = error;
    return true;
}

class descriptor_guard {
  public:
    explicit descriptor_guard(int descriptor) : descriptor_(descriptor) {}
    ~descriptor_guard() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    descriptor_guard(const descriptor_guard&) = delete;
    descriptor_guard& operator=(const descriptor_guard&) = delete;
    int get() const { return descriptor_; }
    // Closes now, reporting whether the close succeeded.
    bool close_now() {
        int descriptor = descriptor_;
        descriptor_ = -1;
        return close(descriptor) == 0;
    }

  private:
    int descriptor_;
};

[[noreturn]] void cannot_write(const std::string& path, int error) {
    throw tool_error("cannot write " + path + ": " + std::strerror(error));
}

// Where the contents for path go: path itself, or the file a link there names inside path's
// folder. old is set when a regular file is there to be replaced.
std::string place_of(const std::string& path, struct stat& old, bool& has_old) {
    has_old = false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return path;
        cannot_write(path, errno);
    }
    std::string place = path;
    if (S_ISLNK(info.st_mode)) {
        std::optional<std::string> target = host_real_path(path);
        fs::path parent = fs::path(path).parent_path();
        std::optional<std::string> folder = host_real_path(parent.empty() ? "." : parent.string());
        if (!target || !folder || *target == *folder || !host_path_within(*target, *folder) ||
            stat(target->c_str(), &info) != 0)
            return path;  // a link out of the folder, or to nothing, is replaced as the name
        place = *target;
    }
    if (S_ISDIR(info.st_mode)) cannot_write(path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw tool_error("cannot write " + path + ": not a regular file");
    // A read-only file (no write bit for anyone) is refused as the game refuses it.
    if ((info.st_mode & 0222) == 0 || access(place.c_str(), W_OK) != 0) cannot_write(path, EACCES);
    old = info;
    has_old = true;
    return place;
}

mode_t creation_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool write_all(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (step_fails(output_step::write, ENOSPC)) return false;
        ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

constexpr const char temporary_prefix[] = ".tavik-puzzle-";

// Removes the temporaries of tool runs that were killed while writing into folder: their
// process is gone and nobody holds their lock.
void remove_stale_temporaries(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(temporary_prefix, 0) != 0) continue;
        char* end = nullptr;
        long owner = std::strtol(name.c_str() + sizeof temporary_prefix - 1, &end, 10);
        if (owner <= 0 || *end != '-' || owner == getpid()) continue;
        if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        descriptor_guard file(
            open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        unlink(entry.path().c_str());
    }
}

}  // namespace

void fail_output_step(output_step step) {
    failing_step = step;
}

std::string read_input_file(const std::string& path) {
    // Without O_NONBLOCK a FIFO with no writer would hold the open until one comes.
    descriptor_guard file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) throw tool_error(path + ": cannot open: " + std::strerror(errno));
    struct stat info {};
    if (fstat(file.get(), &info) != 0)
        throw tool_error(path + ": cannot read: " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw tool_error(path + ": is a directory");
    if (!S_ISREG(info.st_mode)) throw tool_error(path + ": not a regular file");
    const std::string too_large = path + ": larger than any puzzle file (" +
                                  std::to_string(max_input_bytes / (1024 * 1024)) + " MB at most)";
    if (static_cast<std::uintmax_t>(info.st_size) > max_input_bytes) throw tool_error(too_large);
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t got = read(file.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw tool_error(path + ": cannot read: " + std::strerror(errno));
        if (got == 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
        if (bytes.size() > max_input_bytes) throw tool_error(too_large);  // it grew meanwhile
    }
    return bytes;
}

void write_output_file(const std::string& path, const std::string& bytes) {
    struct stat old {};
    bool has_old = false;
    std::string place = place_of(path, old, has_old);
    fs::path folder = fs::path(place).parent_path();
    std::string directory = (folder.empty() ? fs::path(".") : folder).string();
    remove_stale_temporaries(directory);
    std::string pattern = directory + "/" + temporary_prefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    if (step_fails(output_step::create, EACCES)) cannot_write(path, errno);
    // mkostemp creates the name with O_EXCL: a name planted there is never opened.
    descriptor_guard file(mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) cannot_write(path, errno);
    struct temporary_remover {
        const char* name;
        ~temporary_remover() {
            if (name != nullptr) unlink(name);
        }
    } remover{temporary.data()};
    // Held until the file is in place: a live writer's temporary is never taken for stale.
    flock(file.get(), LOCK_EX | LOCK_NB);

    if (has_old && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        if (fchown(file.get(), old.st_uid, old.st_gid) != 0)
            (void)fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
    }
    if (fchmod(file.get(), has_old ? old.st_mode & 07777 : creation_mode()) != 0 ||
        !write_all(file.get(), bytes) || fsync(file.get()) != 0)
        cannot_write(path, errno);
    if (!file.close_now()) cannot_write(path, errno);
    if (step_fails(output_step::rename, EXDEV) || rename(temporary.data(), place.c_str()) != 0)
        cannot_write(path, errno);
    remover.name = nullptr;
}
