// kwopin-display-sim: a PIN display and its Bluetooth stack on a D-Bus bus.
//
// It serves a stand-in org.bluez (FakeBluez) on the bus it is given, takes
// the writes a phone sends, reassembles and checks the message, sets its
// clock from the message's time and prints the device id and, each minute,
// the code a display shows for it, so the phone, `kwopin-tool code` and a
// display's firmware can be compared. It never touches the machine's own
// system bus unless that bus is named explicitly.
#include "DisplayMessage.h"
#include "FakeBluez.h"
#include "TerminalText.h"

#include "platform/base/Log.h"
#include "store/PinDisplaySettings.h"
#include "transfer/PinDisplayMessage.h"

#include <sdbus-c++/sdbus-c++.h>

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace kwo::tool {

namespace {

// Defaults describe a display in reach that expects the app's own default UUID. An mAddress left
// empty makes Run() fall back to DBUS_SYSTEM_BUS_ADDRESS.
struct SimArguments {
    std::string mAddress;
    FakeBluezOptions mBluez;
    std::string mUuid{PinDisplaySettings::mcDefaultUUID};
    bool mShowWritesFlag = false;
    bool mHelpFlag = false;
};

void PrintHelp(std::ostream& out)
{
    out << "kwopin-display-sim [--address ADRESSE] [Optionen]\n"
           "  Stellt eine PIN-Anzeige (\"KWO Pin Display\") und org.bluez auf dem D-Bus-Bus\n"
           "  ADRESSE bereit (ohne --address: DBUS_SYSTEM_BUS_ADDRESS), nimmt die Nachricht\n"
           "  eines Telefons an, prüft sie und zeigt jede Minute den Code der Anzeige.\n"
           "  --name NAME           anderer angezeigter Name (leer: keiner)\n"
           "  --no-display          keine Anzeige in Reichweite\n"
           "  --no-adapter          kein Bluetooth-Adapter\n"
           "  --adapter-off         Adapter ausgeschaltet\n"
           "  --no-confirm          Schreibvorgänge nie bestätigen\n"
           "  --confirm-count N     nur die ersten N Schreibvorgänge je Verbindung bestätigen\n"
           "  --confirm-delay MS    jede Bestätigung MS Millisekunden später\n"
           "  --disconnect-after N  Verbindung nach N bestätigten Schreibvorgängen trennen\n"
           "  --services-first MS   beim Trennen erst die Dienste entfernen, MS ms später die Verbindung\n"
           "  --upper-uuids         UUIDs in Großbuchstaben melden\n"
           "  --other NAME          ein weiteres Gerät in Reichweite (wiederholbar, leer: ohne Namen)\n"
           "  --uuid UUID           erwartete Kennung der Nachricht (Vorgabe: die der App)\n"
           "  --show-writes         jeden Schreibvorgang hexadezimal zeigen (mit Schlüssel!)\n";
}

// The whole text must be one decimal number: from_chars has to stop exactly at the end. "12" gives
// 12, while "12x", "", "-1" and a number too big for int all give nullopt, so no partial value
// gets through.
std::optional<int> ParseCount(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Walks the arguments from left to right and throws std::invalid_argument for anything it cannot
// use, which main() turns into one line on stderr. When an option is repeated the last value wins,
// except for --other, which adds a device each time.
SimArguments ParseArguments(int argc, char** argv)
{
    SimArguments args;
    std::vector<std::string> items(argv + 1, argv + argc);
    for (size_t i = 0; i < items.size(); ++i) {
        std::string name = items[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--name=a=b" gives the option "--name" with the value
        // "a=b". From here on name is the bare option, which the error messages below rely on.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Without an inline value this consumes the next item by advancing i, so a branch must
        // call it at most once. The next item is taken as it stands, even if it begins with "--".
        const auto value = [&]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= items.size()) {
                throw std::invalid_argument(name + " braucht einen Wert");
            }
            return items[++i];
        };
        const auto count = [&]() {
            const auto n = ParseCount(value());
            if (!n) {
                throw std::invalid_argument(name + " erwartet eine Zahl ab 0");
            }
            return *n;
        };
        if (name == "--help" || name == "-h") {
            args.mHelpFlag = true;
        } else if (name == "--address") {
            args.mAddress = value();
        } else if (name == "--name") {
            args.mBluez.mName = value();
        } else if (name == "--no-display") {
            args.mBluez.mDisplayFlag = false;
        } else if (name == "--no-adapter") {
            args.mBluez.mAdapterFlag = false;
        } else if (name == "--adapter-off") {
            args.mBluez.mPoweredFlag = false;
        } else if (name == "--no-confirm") {
            // Shares its field with --confirm-count, so the later of the two options on the
            // command line decides.
            args.mBluez.mConfirmCount = 0;
        } else if (name == "--confirm-count") {
            args.mBluez.mConfirmCount = count();
        } else if (name == "--upper-uuids") {
            args.mBluez.mUpperCaseUuidsFlag = true;
        } else if (name == "--other") {
            args.mBluez.mOthers.push_back(value());
        } else if (name == "--confirm-delay") {
            args.mBluez.mConfirmDelay = std::chrono::milliseconds(count());
        } else if (name == "--disconnect-after") {
            args.mBluez.mDisconnectAfterWrites = count();
        } else if (name == "--services-first") {
            args.mBluez.mServicesGoneFirst = std::chrono::milliseconds(count());
        } else if (name == "--uuid") {
            args.mUuid = value();
        } else if (name == "--show-writes") {
            args.mShowWritesFlag = true;
        } else {
            throw std::invalid_argument("unbekannte Option " + name);
        }
    }
    return args;
}

// Two lowercase digits for each byte, high half first and without separators: 0xa5 becomes "a5"
// and 0x07 becomes "07".
std::string Hex(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// Cuts the seconds off instead of rounding: 09:07:59 is still shown as 09:07, the minute in which
// its code is shown.
std::string IsoMinute(const platform::UtcDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute);
    return text;
}

std::string IsoSecond(const platform::UtcDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
        t.minute, t.second);
    return text;
}

void Say(const std::string& line)
{
    // std::endl flushes after each line, so a script reading the output through a pipe sees an
    // event when it happens and not when a buffer fills.
    std::cout << line << std::endl;
}

// The display: reassembles, checks, keeps its clock and shows codes.
class PinDisplay final : public FakeBluezListener {
public:
    // Keeps a reference to the loop, which therefore has to outlive the display; Run() declares
    // the loop first for that.
    PinDisplay(platform::DbusLoop& loop, std::string uuid, bool showWritesFlag)
        : mLoop(loop)
        , mUuid(std::move(uuid))
        , mShowWritesFlag(showWritesFlag)
    {
    }
    // Timers already posted to the loop hold their own copy of this shared flag. Clearing it tells
    // them that the object is gone.
    ~PinDisplay() override { *mAlive = false; }

    void OnDiscovery(bool onFlag) override { Say(onFlag ? "Suche an" : "Suche aus"); }
    void OnNotify(bool onFlag) override { Say(onFlag ? "Benachrichtigungen an" : "Benachrichtigungen aus"); }
    void OnOtherWrite(std::string_view uuid) override
    {
        Say("Warnung: Schreiben auf das Merkmal " + std::string(uuid) + " statt auf das Datenmerkmal");
    }
    // The write count starts anew with each connection, and a message left half sent is dropped
    // when the connection ends. The accepted device and its clock are not touched, so codes go on
    // appearing after the phone has disconnected.
    void OnConnection(bool connectedFlag, bool byDisplayFlag) override
    {
        if (connectedFlag) {
            mWrites = 0;
            Say("Verbunden");
            return;
        }
        if (const std::string unfinished = mAssembler.Abandon(); !unfinished.empty()) {
            Say(unfinished);
        }
        Say(byDisplayFlag
                ? "Verbindung von der Anzeige getrennt nach " + std::to_string(mWrites) + " Schreibvorgängen"
                : "Getrennt");
    }
    // A write of the wrong type draws a warning but is still counted and passed to the assembler,
    // so one run can show both the wrong type and what became of the message.
    void OnWrite(std::span<const uint8_t> value, std::string_view type) override
    {
        ++mWrites;
        if (type != "request") {
            Say("Warnung: Schreiben mit type \"" + std::string(type) + "\" statt \"request\"");
        }
        // The hexadecimal form contains the device key, so it appears only when --show-writes asks
        // for it.
        Say("Schreiben " + std::to_string(value.size()) + " Bytes"
            + (mShowWritesFlag ? ": " + Hex(value) : ""));
        // LENGTH and BLOCK leave the message unfinished, so there is nothing to report until a
        // later write completes it or has it refused.
        switch (mAssembler.Take(value)) {
        case DisplayMessageAssembler::Outcome::LENGTH:
        case DisplayMessageAssembler::Outcome::BLOCK:
            return;
        case DisplayMessageAssembler::Outcome::REFUSED:
            Say("Nachricht abgelehnt: " + mAssembler.Problem());
            return;
        case DisplayMessageAssembler::Outcome::COMPLETE:
            Accept(mAssembler.Body());
            return;
        }
    }

private:
    // Parses into a local first: a refused message leaves the earlier device, its clock and its
    // running timer as they were.
    void Accept(const std::string& body)
    {
        std::string problem;
        auto message = PinDisplayMessage::Parse(body, mUuid, problem);
        if (!message) {
            Say("Nachricht abgelehnt: " + problem);
            return;
        }
        mMessage = std::move(message);
        // The two bases form a pair: the message's time and the steady instant at which it was
        // taken over. Changing one without the other would shift the display's clock.
        mClockBaseTicks = mMessage->SentTicks();
        mClockBaseSteady = std::chrono::steady_clock::now();
        // The device id comes from the received message, so control characters in it are escaped
        // before they reach the terminal.
        Say("Gerät " + EscapeForTerminal(mMessage->DeviceId()) + ", Uhrzeit "
            + IsoSecond(platform::ToUtcDateTime(mClockBaseTicks)));
        // Makes the timer of the previous message stale. Without the new number both chains would
        // go on, and each minute would be printed twice.
        ++mGeneration;
        ShowCode(mGeneration);
    }

    // Adds the steady time passed since the message to the time it carried, so setting the host's
    // clock has no effect. A tick is 100 ns, hence the factor 10: 1.5 s are 1,500,000 µs, or
    // 15,000,000 ticks.
    int64_t DisplayNowTicks() const
    {
        const auto elapsed = std::chrono::steady_clock::now() - mClockBaseSteady;
        return mClockBaseTicks + std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 10;
    }

    // The code for the display clock's minute, then again at the next
    // minute of that clock, until another message replaces the device.
    void ShowCode(uint64_t generation)
    {
        // A timer from before the latest message ends here without posting another, which stops
        // its chain.
        if (generation != mGeneration || !mMessage) {
            return;
        }
        // Read once, so the printed minute, the code and the delay all belong to the same instant.
        const int64_t now = DisplayNowTicks();
        const std::string code = mMessage->CodeAt(now);
        Say("Code " + IsoMinute(platform::ToUtcDateTime(now)) + " " + (code.empty() ? "----" : code));
        // At 40 s past the minute untilNext is 20 s and the delay 20,005 ms. The division drops
        // fractions of a millisecond; the extra 5 ms make sure the timer lands past the boundary,
        // since firing just before it would show the same minute twice.
        const int64_t minute = 60 * platform::kTicksPerSecond;
        const int64_t untilNext = minute - (now % minute);
        const auto delay = std::chrono::milliseconds(untilNext / platform::kTicksPerMillisecond + 5);
        // The lambda holds a bare this, so it must look at its own copy of the flag before it
        // touches any member.
        mLoop.PostAfter(delay, [this, alive = mAlive, generation] {
            if (*alive) {
                ShowCode(generation);
            }
        });
    }

    platform::DbusLoop& mLoop;
    std::string mUuid;
    bool mShowWritesFlag;
    DisplayMessageAssembler mAssembler;
    int mWrites = 0;
    std::optional<PinDisplayMessage> mMessage;
    int64_t mClockBaseTicks = 0;
    std::chrono::steady_clock::time_point mClockBaseSteady;
    uint64_t mGeneration = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

int Run(const SimArguments& args)
{
    std::string address = args.mAddress;
    // The option takes precedence over the environment variable. With neither set the program
    // stops instead of picking a bus by itself.
    if (address.empty()) {
        if (const char* env = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
            address = env;
        }
    }
    if (address.empty()) {
        std::cerr << "kwopin-display-sim: kein Bus: --address ADRESSE oder DBUS_SYSTEM_BUS_ADDRESS angeben\n";
        return 1;
    }
    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = platform::DbusLoop::ConnectAddress(address);
        // Claimed before any object is served; if the bus refuses the name, the program ends here
        // with 1.
        connection->requestName("org.bluez");
    } catch (const sdbus::Error& e) {
        std::cerr << "kwopin-display-sim: org.bluez auf " << address
                  << " nicht bereitzustellen: " << e.getMessage() << '\n';
        return 1;
    }
    // Signals are taken by sigwait below, never by another thread.
    sigset_t signals;
    // Blocked before the loop is created, because threads started later inherit this mask.
    // Unblocked, SIGINT or SIGTERM would end the process at once and skip the orderly stop at the
    // end.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    platform::DbusLoop loop(std::move(connection));
    std::unique_ptr<PinDisplay> display;
    std::unique_ptr<FakeBluez> bluez;
    std::promise<std::string> started;
    // Both objects are created on the loop, the display first because FakeBluez takes a reference
    // to it. Capturing locals by reference works because the main thread waits for the promise
    // below.
    loop.Post([&] {
        try {
            display = std::make_unique<PinDisplay>(loop, args.mUuid, args.mShowWritesFlag);
            bluez = std::make_unique<FakeBluez>(loop, args.mBluez, *display);
            started.set_value({});
        } catch (const sdbus::Error& e) {
            started.set_value(e.getMessage());
        }
    });
    if (const std::string problem = started.get_future().get(); !problem.empty()) {
        std::cerr << "kwopin-display-sim: " << problem << '\n';
        // Torn down in reverse order: bluez goes first, since it was given a reference to the
        // display.
        loop.Stop([&] {
            bluez.reset();
            display.reset();
        });
        return 1;
    }
    const auto& o = args.mBluez;
    // Names the first obstacle a phone would meet: a missing adapter hides that it is also off,
    // and either hides a missing display.
    std::string state = !o.mAdapterFlag ? "ohne Adapter"
        : !o.mPoweredFlag               ? "Adapter aus"
        : !o.mDisplayFlag               ? "keine Anzeige"
                          : "Anzeige \"" + EscapeForTerminal(o.mName) + "\" (" + o.mAddress + ")";
    Say("Bereit: org.bluez auf " + address + ", " + state);

    int exitCode = 0;
    for (;;) {
        // Waits up to 200 ms for a signal. A timeout returns -1 and leads to the check for a
        // broken bus, so a lost connection is noticed soon without a busy loop.
        timespec wait{0, 200'000'000};
        if (sigtimedwait(&signals, nullptr, &wait) > 0) {
            break;
        }
        if (loop.IsBroken()) {
            std::cerr << "kwopin-display-sim: Verbindung zum Bus verloren\n";
            exitCode = 1;
            break;
        }
    }
    loop.Stop([&] {
        bluez.reset();
        display.reset();
    });
    return exitCode;
}

} // namespace

} // namespace kwo::tool

int main(int argc, char** argv)
{
    // The platform log (sd-bus trouble on the loop thread) goes to stderr.
    kwo::platform::Log::SetSink([](kwo::platform::LogLevel, std::string_view line) {
        std::cerr << "kwopin-display-sim: " << line << '\n';
    });
    try {
        const auto args = kwo::tool::ParseArguments(argc, argv);
        // Looked at after the whole line has been parsed, so an unknown option next to --help is
        // still an error.
        if (args.mHelpFlag) {
            kwo::tool::PrintHelp(std::cout);
            return 0;
        }
        return kwo::tool::Run(args);
    } catch (const std::invalid_argument& e) {
        // Has to stand before the std::exception handler, which would otherwise catch usage errors
        // too and report them as internal ones.
        std::cerr << "kwopin-display-sim: " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "kwopin-display-sim: interner Fehler: " << e.what() << '\n';
    }
    return 1;
}
