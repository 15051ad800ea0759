// The least a safe Delete run of "*.tmp" under ROOT must ask of the system, with no other work: what
// scale_bench.sh's delete figures are held against besides find.
//
//   delete_floor ROOT
//
// Listing: each folder is listed once; each found file is opened for reading (to prove it readable), looked at
// through the open descriptor for its size and time (the row shows them) and closed. Removal: each folder is
// opened once, and each file in it is looked at by name (still the file that was found?) and unlinked. That is
// five system calls per file where find -delete makes about one. No sorting, no table, no settings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Found {
    std::string name;
    dev_t device;
    ino_t inode;
};

struct Folder {
    std::string path;
    std::vector<Found> files;
};

bool matches(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 4 && std::strcmp(name + length - 4, ".tmp") == 0;
}

void list(const std::string& path, std::vector<Folder>& folders) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    Folder folder{path, {}};
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR && std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            subfolders.emplace_back(path + "/" + entry->d_name);
        if (entry->d_type != DT_REG || !matches(entry->d_name))
            continue;
        const int file = ::openat(fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat st {};
        const bool regular = ::fstat(file, &st) == 0 && S_ISREG(st.st_mode);
        ::close(file);
        if (regular)
            folder.files.push_back({entry->d_name, st.st_dev, st.st_ino});
    }
    ::closedir(dir);
    if (!folder.files.empty())
        folders.push_back(std::move(folder));
    for (const std::string& subfolder : subfolders)
        list(subfolder, folders);
}

int remove(const std::vector<Folder>& folders) {
    int left = 0;
    for (const Folder& folder : folders) {
        const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            left += int(folder.files.size());
            continue;
        }
        for (const Found& found : folder.files) {
            struct stat st {};
            if (::fstatat(fd, found.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != found.device ||
                st.st_ino != found.inode || ::unlinkat(fd, found.name.c_str(), 0) != 0)
                ++left;
        }
        ::close(fd);
    }
    return left;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: delete_floor ROOT\n");
        return 2;
    }
    std::vector<Folder> folders;
    list(argv[1], folders);
    const int left = remove(folders);
    if (left > 0)
        std::fprintf(stderr, "delete_floor: %d files left\n", left);
    return left > 0 ? 1 : 0;
}
