#include "TransferCommands.h"

#include "ImportFile.h"
#include "StdinPasswords.h"
#include "StoreSession.h"
#include "ToolError.h"

#include "platform/camera/VideoDecoder.h"
#include "platform/render/PngFile.h"
#include "transfer/QRCodeDataReveiver.h"
#include "transfer/QRCodeDataSender.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kwo::tool {

namespace {

namespace fs = std::filesystem;

// Big enough to read from a monitor or a phone's screen at arm's length:
// a full chunk is a code of about 60 modules, so some 12 pixels a module.
constexpr int kPictureWidth = 720;
constexpr const char* kPicturePrefix = "kwopin-qr-";

std::string Number(size_t value)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

// An output folder of our own: made when missing (readable by the user
// alone, since the pictures carry the device keys), and without the
// pictures of an earlier send, whose pieces would mix with these.
fs::path PrepareOutFolder(const std::string& option)
{
    const fs::path folder(option);
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (!fs::create_directories(folder, ec) || ec) {
            throw ToolError("Ausgabeordner lässt sich nicht anlegen: " + option);
        }
        fs::permissions(folder, fs::perms::owner_all, ec);
        return folder;
    }
    if (!fs::is_directory(folder, ec)) {
        throw ToolError("--out ist kein Ordner: " + option);
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().starts_with(kPicturePrefix)) {
            throw ToolError("Im Ausgabeordner liegen schon QR-Bilder (" + entry.path().filename().string()
                + "); bitte einen leeren Ordner angeben");
        }
    }
    if (ec) {
        throw ToolError("Ausgabeordner nicht lesbar: " + option);
    }
    return folder;
}

size_t SelectedCount(const DeviceListManager& devices, const std::optional<std::vector<std::string>>& ids)
{
    if (!ids) {
        return devices.GetDeviceList().size();
    }
    return static_cast<size_t>(std::count_if(
        devices.GetDeviceList().begin(), devices.GetDeviceList().end(), [&](const auto& device) {
            return std::find(ids->begin(), ids->end(), device->DeviceId()) != ids->end();
        }));
}

// Every picture of every file goes to the receiver until it is complete.
// A file that is neither picture nor video is an error: it was named by
// mistake, and skipping it silently could hide the piece it should hold.
// Returns the reassembled text once complete, else "".
std::string ReadFileInto(const std::string& path, QRCodeDataReveiver& receiver, bool& damagedFlag)
{
    std::error_code ec;
    // Only regular files: a FIFO or device would block or never end.
    if (!fs::is_regular_file(path, ec)) {
        throw ToolError("Nicht lesbar (keine Datei): " + path);
    }
    std::string error;
    auto decoder = platform::VideoDecoder::Open(path, error);
    if (!decoder) {
        throw ToolError("Weder Bild noch Video: " + path);
    }
    platform::RgbaImage frame;
    while (decoder->Next(frame)) {
        const bool collectingFlag = receiver.ReceivedPieces().has_value();
        std::string text = receiver.Receive(frame.mPixels, frame.mWidth, frame.mHeight);
        if (!text.empty()) {
            return text;
        }
        // The collection only vanishes when its reassembly failed.
        if (collectingFlag && !receiver.ReceivedPieces()) {
            damagedFlag = true;
        }
    }
    return {};
}

std::string MissingPieces(const QRCodeDataReveiver& receiver, bool damagedFlag)
{
    const auto& slots = receiver.ReceivedPieces();
    if (!slots) {
        return damagedFlag ? "Die QR-Teile ergeben keine gültige Übertragung (beschädigt oder aus zwei "
                             "Übertragungen gemischt)"
                           : "Kein QR-Teil einer kwopin-Übertragung gefunden";
    }
    std::string numbers;
    size_t missing = 0;
    for (size_t i = 0; i < slots->size(); ++i) {
        if (!(*slots)[i]) {
            ++missing;
            if (missing <= 10) {
                numbers += (missing > 1 ? ", " : "") + std::to_string(i + 1);
            }
        }
    }
    return "Es fehlen " + std::to_string(missing) + " von " + std::to_string(slots->size())
        + " QR-Teilen (Teil " + numbers + (missing > 10 ? ", …" : "") + ")";
}

} // namespace

void RunSendQr(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    const auto outOption = args.Option("out");
    if (!outOption) {
        throw ToolError("send-qr braucht --out ORDNER");
    }
    const auto ids = args.ListOption("ids");
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Read);
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    if (SelectedCount(session.Devices(), ids) == 0) {
        throw ToolError(ids ? "Keines der Geräte von --ids ist gespeichert" : "Keine Geräte gespeichert");
    }
    const std::string json = session.Devices().ExportDeviceListToJson(ids);
    std::optional<QRCodeDataSender> sender;
    try {
        sender.emplace(kPictureWidth, json);
    } catch (const QRCodeDataTooLargeError&) {
        throw ToolError(
            "Zu viele Geräte für eine Übertragung (mehr als 999 QR-Teile); bitte mit --ids weniger "
            "Geräte wählen");
    } catch (const std::invalid_argument&) {
        throw ToolError("Export fehlgeschlagen");
    }
    const fs::path folder = PrepareOutFolder(*outOption);
    // The pictures carry the device keys in the clear: for the user alone.
    const mode_t previousMask = ::umask(077);
    const size_t count = sender->PieceCount();
    for (size_t i = 0; i < count; ++i) {
        const fs::path file = folder / (kPicturePrefix + Number(i + 1) + "-von-" + Number(count) + ".png");
        if (!platform::WritePngFile(file.string(), sender->Send())) {
            ::umask(previousMask);
            throw ToolError("Bild nicht schreibbar: " + file.string());
        }
        out << file.string() << '\n';
    }
    ::umask(previousMask);
}

void RunReceive(const ToolArguments& args, std::ostream& out)
{
    if (args.Operands().empty()) {
        throw ToolError("receive erwartet mindestens eine DATEI (Bild oder Video)");
    }
    // The pictures are read before the store is opened: a video can take
    // a while, and the store is not held meanwhile.
    QRCodeDataReveiver receiver;
    bool damagedFlag = false;
    std::string json;
    for (const auto& path : args.Operands()) {
        json = ReadFileInto(path, receiver, damagedFlag);
        if (!json.empty()) {
            break;
        }
    }
    if (json.empty()) {
        throw ToolError(MissingPieces(receiver, damagedFlag));
    }
    CheckImportFieldBounds(json);
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Write);
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    out << ImportDeviceList(session, json, "Nichts importiert: Prüfsumme falsch oder Liste leer") << '\n';
}

} // namespace kwo::tool
