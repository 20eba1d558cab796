#pragma once
// A PostgreSQL server of the test's own (scripts/pg-test-server in a folder of its own), which
// the test stops and starts again on the same port: every connection to it is dropped as a
// real restart drops it, with no other test's server touched. Started by Start (false, with
// the script's words in Failure, when PostgreSQL or the script cannot start one); stopped and
// removed when the object goes. Header-only.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/rtl/Files.h"
#include "tests/db/FrozenServer.h"

namespace dbtest {

class TRestartingServer {
public:
    TRestartingServer() = default;
    TRestartingServer(const TRestartingServer&) = delete;
    TRestartingServer& operator=(const TRestartingServer&) = delete;
    ~TRestartingServer()
    {
        if (!folder_.empty()) Script("stop");
    }

    bool Start()
    {
        char name[] = "/tmp/gridweaver-pg-restart.XXXXXX";
        if (::mkdtemp(name) == nullptr) return false;
        folder_ = name;
        port_ = Script("start");
        while (!port_.empty() && (port_.back() == '\n' || port_.back() == '\r')) port_.pop_back();
        return !port_.empty();
    }
    // Stops the server and starts it again on its port; false when it did not come back.
    bool Restart()
    {
        Script("restart");
        return status_ == 0;
    }
    // The initialisation string of its database.
    std::string InitString() const { return *PgInitString(port_); }
    const std::string& Failure() const { return failure_; }

private:
    std::string Script(const std::string& command)
    {
        const std::string line = "bash '" + std::string(GW_SOURCE_DIR) + "/scripts/pg-test-server' " + command + " '" +
                                 folder_ + "' 2>&1";
        std::string said;
        if (FILE* pipe = ::popen(line.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
            status_ = ::pclose(pipe);
        } else {
            status_ = -1;
        }
        if (status_ != 0) {
            failure_ = said;
            return {};
        }
        return said;
    }

    std::string folder_;
    std::string port_;
    std::string failure_;
    int status_ = 0;
};

}  // namespace dbtest
