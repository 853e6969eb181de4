// The little a task needs to know of a download in flight: whether it is done.
// A download client (none in the app yet) implements it; YIWaitForWWW waits on it.
#pragma once

namespace kwo {

class IDownloadRequest {
public:
    virtual ~IDownloadRequest() = default;
    virtual bool IsDone() const = 0;
};

} // namespace kwo
