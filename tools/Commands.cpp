#include "Commands.h"

#include "HexKey.h"
#include "LabelImage.h"
#include "StdinPasswords.h"
#include "StoreSession.h"
#include "ToolError.h"
#include "UtcArgument.h"

#include "platform/base/Clock.h"
#include "store/Crypt.h"
#include "store/DeviceList.h"
#include "store/SimplifiedLogin.h"
#include "store/TextRules.h"
#include "transfer/NewDeviceCreator.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace kwo::tool {

namespace {

constexpr const char* kWrongPassword = "Ungültiges Passwort!";

std::vector<std::string> SplitIds(const std::string& text)
{
    std::vector<std::string> ids;
    std::stringstream in(text);
    std::string id;
    while (std::getline(in, id, ',')) {
        if (!id.empty()) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ToolError("Datei nicht lesbar: " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DeviceLabel ParseLabelOrFail(const std::string& text)
{
    auto label = NewDeviceCreator::Parse(text);
    if (!label) {
        throw ToolError("Kein gültiges Geräte-Label (77 Zeichen, beginnt mit \"kwomz7\")");
    }
    return *label;
}

// The label text: the operand, or with --image read from a picture.
std::string LabelOperandOrImage(const ToolArguments& args)
{
    if (const auto image = args.Option("image")) {
        args.RequireOperands(0, "neben --image kein LABEL");
        return ReadQrTextFromImage(*image);
    }
    args.RequireOperands(1, "genau ein LABEL");
    return args.Operands()[0];
}

void PrintDevice(std::ostream& out, const Device& device)
{
    out << device.PlaceNr() << '\t' << device.DeviceId() << '\t' << device.DeviceName() << '\n';
}

} // namespace

void RunInit(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    StoreSession session(args.Option("data-dir"));
    PasswordListManager& passwords = session.Passwords();
    if (passwords.PasswordExists(PasswordType::ADMIN) || passwords.PasswordExists(PasswordType::USER)) {
        throw ToolError("Der Speicher hat schon Passwörter; init ist nur für einen leeren Speicher");
    }
    const auto admin = ReadPasswordLine("Administrator-Passwort");
    const auto user = ReadPasswordLine("Benutzer-Passwort");
    // Both rules first, so a bad user password leaves no half-set store.
    if (!passwords.TestPasswordConditions(PasswordType::ADMIN, admin.View())) {
        throw ToolError("Administrator-Passwort erfüllt die Regel nicht: "
            + passwords.GetPasswordTypeDescription(PasswordType::ADMIN));
    }
    if (!passwords.TestPasswordConditions(PasswordType::USER, user.View())) {
        throw ToolError("Benutzer-Passwort erfüllt die Regel nicht: "
            + passwords.GetPasswordTypeDescription(PasswordType::USER));
    }
    if (!passwords.AddPassword(PasswordType::ADMIN, admin.View())) {
        throw ToolError("Administrator-Passwort konnte nicht gesetzt werden");
    }
    if (!passwords.AddPassword(PasswordType::USER, user.View())) {
        passwords.DeletePasswordList();
        throw ToolError("Benutzer-Passwort konnte nicht gesetzt werden");
    }
    // A new administrator password makes a stored simplified login stale,
    // as the first-run set-up of the app does.
    SimplifiedLogin::ResetPassword();
    session.StampWatchdog();
    session.Commit();
    out << "Passwörter gesetzt\n";
}

void RunAddLabel(const ToolArguments& args, std::ostream& out)
{
    const std::string text = LabelOperandOrImage(args);
    ParseLabelOrFail(text);
    StoreSession session(args.Option("data-dir"));
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    auto device = NewDeviceCreator::Create(text);
    if (!device) {
        throw ToolError("Gerät konnte nicht angelegt werden");
    }
    session.Devices().AddDevice(device);
    session.StampWatchdog();
    session.Commit();
    PrintDevice(out, *device);
}

void RunList(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    StoreSession session(args.Option("data-dir"));
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    for (const auto& device : session.Devices().GetDeviceList()) {
        PrintDevice(out, *device);
    }
}

void RunExport(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    std::optional<std::vector<std::string>> ids;
    if (const auto option = args.Option("ids")) {
        ids = SplitIds(*option);
    }
    StoreSession session(args.Option("data-dir"));
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    const std::string json = session.Devices().ExportDeviceListToJson(ids);
    if (json.empty()) {
        throw ToolError("Export fehlgeschlagen");
    }
    out << json << '\n';
}

void RunImport(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(1, "genau eine DATEI");
    const std::string json = ReadFile(args.Operands()[0]);
    StoreSession session(args.Option("data-dir"));
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    // Checked on a throw-away list first: the receive screen's import saves
    // the list even when nothing arrives, and a damaged file must leave the
    // store exactly as it was. The count is also what gets imported, since
    // entries with the same device id collapse to the last one.
    const size_t count = DeviceList::ImportFromJson(json)->GetDeviceList().size();
    if (count == 0) {
        throw ToolError("Nichts importiert: Datei beschädigt, Prüfsumme falsch oder Liste leer");
    }
    if (!session.Devices().ImportDeviceListFromJson(json)) {
        throw ToolError("Import fehlgeschlagen");
    }
    session.StampWatchdog();
    session.Commit();
    out << count << '\n';
}

void RunCode(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "nur --id, --key und --utc");
    const auto id = args.Option("id");
    const auto keyText = args.Option("key");
    if (!id || !keyText) {
        throw ToolError("code braucht --id ID und --key HEX");
    }
    const auto key = ParseHexKey(*keyText);
    if (!key) {
        throw ToolError("--key ist kein Schlüssel aus Hex-Ziffernpaaren");
    }
    if (const auto utc = args.Option("utc")) {
        const auto ticks = ParseUtcArgument(*utc);
        if (!ticks) {
            throw ToolError("--utc erwartet YYYY-MM-DDTHH:MM[:SS]Z");
        }
        platform::Clock::Set(std::make_shared<platform::FakeClock>(*ticks));
    }
    const std::string code = Crypt::GetCode(*id, std::span<const uint8_t>(key->data(), key->size()));
    platform::Clock::Set(nullptr);
    if (code.empty()) {
        throw ToolError("Kein Code berechenbar (Geräte-ID leer oder länger als 16 Zeichen?)");
    }
    out << code << '\n';
}

void RunLabel(const ToolArguments& args, std::ostream& out)
{
    const DeviceLabel label = ParseLabelOrFail(LabelOperandOrImage(args));
    // The values a device made from this label holds: its setters trim.
    nlohmann::ordered_json json;
    json["deviceId"] = TrimWhiteSpace(label.mDeviceId);
    json["deviceName"] = TrimWhiteSpace(label.mDeviceName);
    json["placeNr"] = TrimWhiteSpace(label.mPlaceNr);
    json["aesKey"] = TrimWhiteSpace(label.mAesKey);
    out << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void PrintHelp(std::ostream& out)
{
    out << R"(kwopin-tool: Einrichten und Prüfen des kwopin-Gerätespeichers.

Passwörter kommen von der Standardeingabe, eines pro Zeile, nie als Argument.
Exit 0 bei Erfolg, sonst 1 mit einer Zeile auf stderr.

  kwopin-tool init [--data-dir D]
      stdin: Administrator-Passwort, Benutzer-Passwort. Setzt beide in einem
      leeren Speicher.
  kwopin-tool add-label [--data-dir D] "LABEL" | --image BILD
      stdin: Administrator-Passwort. Legt das Gerät eines QR-Labels an
      (ein Gerät mit derselben ID wird ersetzt); mit --image aus einem Foto
      oder Bildschirmfoto des Labels (PNG/JPEG).
  kwopin-tool list [--data-dir D]
      stdin: Administrator-Passwort. Ein Gerät pro Zeile:
      Platznummer<TAB>Geräte-ID<TAB>Name (keine Schlüssel).
  kwopin-tool export [--data-dir D] [--ids ID,ID,...]
      stdin: Administrator-Passwort. Gibt die exportierte Geräteliste (JSON) aus.
  kwopin-tool import [--data-dir D] DATEI
      stdin: Administrator-Passwort. Importiert eine exportierte Geräteliste
      und gibt die Zahl der importierten Geräte aus.
  kwopin-tool code --id ID --key HEX [--utc YYYY-MM-DDTHH:MM[:SS]Z]
      Gibt den vierstelligen PIN-Code der Minute aus (Standard: jetzt).
  kwopin-tool label "LABEL" | --image BILD
      Gibt das gelesene Label als JSON aus (deviceId, deviceName, placeNr, aesKey);
      mit --image aus einem Foto oder Bildschirmfoto des Labels (PNG/JPEG).

Datenordner: --data-dir D, sonst $KWOPIN_DATA_DIR, sonst
$XDG_DATA_HOME/kwopin (Standard ~/.local/share/kwopin).
)";
}

} // namespace kwo::tool
