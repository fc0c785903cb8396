// Machine files that are not regular files: a FIFO without a writer and a device are refused
// at once, before they are opened (opening the FIFO would wait for a writer for ever).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "machine_file.h"
#include "test_support.h"

namespace tvk {
namespace {

TEST(MachineFilePosix, AFifoOrADeviceIsRefusedWithoutWaiting) {
    test::TempFolder folder;
    const std::string fifo = folder.file("machine.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        auto load = std::async(std::launch::async, [path] {
            std::string error;
            const bool loaded = LoadMachineFile(path, error) != nullptr;
            return std::make_pair(loaded, error);
        });
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Stuck in the open: a writer lets it go on, so that the test can end.
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
            load.wait();
            ADD_FAILURE() << "the load waited on " << path;
            continue;
        }
        const auto [loaded, error] = load.get();
        EXPECT_FALSE(loaded);
        EXPECT_EQ(error, path + ": not a regular file");
    }
}

}  // namespace
}  // namespace tvk
