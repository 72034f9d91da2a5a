// Another process on an SQLite database, as an administrator's tool or a second copy would be:
// plain SQLite, nothing of the program registered.
//
//   sqlite_probe FILE locks    prints the id of a process that holds FILE-shm's lock of users
//                              (SQLite's read lock on byte 128), or "nenhum"
//   sqlite_probe FILE SQL      runs the statements, prints each row's values tab-separated,
//                              and closes (the last user to close checkpoints and removes the log)
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

int locks(const std::string& file) {
    const int fd = ::open((file + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 128;
    l.l_len = 1;
    const int rc = ::fcntl(fd, F_GETLK, &l);
    ::close(fd);
    if (rc != 0)
        return 1;
    if (l.l_type == F_UNLCK)
        std::puts("nenhum");
    else
        std::printf("%d\n", int(l.l_pid));
    return 0;
}

int row(void*, int n, char** values, char**) {
    for (int i = 0; i < n; ++i)
        std::printf("%s%s", i ? "\t" : "", values[i] ? values[i] : "");
    std::puts("");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    if (std::strcmp(argv[2], "locks") == 0)
        return locks(argv[1]);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, argv[2], row, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s\n", error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}
