#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tessara::server {

// One line per request, appended to a file:
//   time (UTC) address method path status bytes milliseconds
// Paths come from the network, so anything but printable ASCII in them is
// written as "%XX" and a line cannot be forged or broken.
class TAccessLog {
  public:
    // Opens for appending; throws Error when the file cannot be opened.
    explicit TAccessLog(const std::string& path);
    ~TAccessLog();
    TAccessLog(const TAccessLog&) = delete;
    TAccessLog& operator=(const TAccessLog&) = delete;

    void Write(const std::string& addr, const std::string& method, const std::string& path,
               int status, uint64_t bytes, int64_t millis);

  private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace tessara::server
