// How many frames a whole send to a PIN display takes, on the simulated
// stack and a fake clock (no radio, no real time), against the fewest the
// protocol allows for the same message: one frame per callback waited for
// (stack up, display found, data characteristic reported, subscribed, the
// length confirmed, each block confirmed, disconnected, shut down) plus the
// frames of the 0.5 s pause after connecting. A send that loses frames
// between its steps (an extra frame per block, a poll that waits a frame
// too long) shows here long before a technician notices.
//
// The table comes first; the last line is "RATIO <name> <value> <limit>".
#include "platform/base/Clock.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBleStack.h"
#include "platform/scene/Application.h"
#include "tasks/CoroutineScheduler.h"
#include "transfer/BTDeviceDataSender.h"
#include "util/DebugScript.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace kwo;

constexpr double kFrame = 1.0 / 60;

struct Result {
    int frames = 0;
    int minimum = 0;
    bool ok = false;
};

Result MeasureSend(size_t messageLength)
{
    platform::Application app;
    auto clock = std::make_shared<platform::FakeClock>();
    app.SetClock(clock);
    auto stack = std::make_shared<platform::SimulatedBleStack>();
    platform::BluetoothLE::Install(stack);
    CorsPtr cors = CoroutineScheduler::Create();
    auto sender = std::make_shared<BTDeviceDataSender>(cors);

    std::string message(messageLength, 'x');
    sender->SendText(message);
    Result r;
    while (sender->IsSending() && r.frames < 100000) {
        clock->Advance(kFrame);
        app.Step(static_cast<float>(kFrame));
        cors->Update(UpdateType::NORMAL);
        ++r.frames;
    }
    r.ok = sender->IsSendingSuccessful() && stack->Display().mMessages.size() == 1
        && stack->Display().mMessages[0] == message;
    const int blocks = static_cast<int>(
        (messageLength + BTDeviceDataSender::mcBlockSize - 1) / BTDeviceDataSender::mcBlockSize);
    const int pause = static_cast<int>(std::ceil(BTDeviceDataSender::mcConnectPauseSeconds / kFrame - 1e-9));
    // init, scan, connect, subscribe, length, blocks, disconnect, shut-down.
    r.minimum = 4 + 1 + blocks + 2 + pause;
    cors->Dispose();
    platform::BluetoothLE::Install(nullptr);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    // The sender's step lines would bury the table.
    DebugScript::DebugEnabledFlag = false;
    // A real message is about 150 bytes; the others show the per-block cost.
    const size_t lengths[] = {150, 41, 2000};
    double worst = 0;
    std::printf("%-10s %10s %10s %8s\n", "bytes", "frames", "minimum", "ratio");
    for (size_t n : lengths) {
        if (smoke && n != 150)
            continue;
        const Result r = MeasureSend(n);
        if (!r.ok) {
            std::printf("the send of %zu bytes did not arrive\n", n);
            return 1;
        }
        const double ratio = static_cast<double>(r.frames) / r.minimum;
        worst = std::max(worst, ratio);
        std::printf("%-10zu %10d %10d %8.3f\n", n, r.frames, r.minimum, ratio);
    }
    std::printf("RATIO send_frames_vs_protocol_minimum %.3f 1.3\n", worst);
    return worst <= 1.3 ? 0 : 1;
}
