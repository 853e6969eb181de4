/*
 * Carries out the commands of a command-line tool for the device store. Commands that use the
 * store check what they can of their arguments, open a StoreSession for reading or writing, log in
 * with the administrator password and then work through the session's managers; init has no login,
 * as it sets the first passwords. Failures throw ToolError, and init, passwd and add-label commit
 * only as their last store step, so an error leaves before that. Secrets are read from stdin one
 * per line, which makes the order of the reads part of the interface. The code and label commands
 * need no store.
 */
#include "Commands.h"

#include "HexKey.h"
#include "ImportFile.h"
#include "LabelImage.h"
#include "StdinPasswords.h"
#include "StoreSession.h"
#include "TerminalText.h"
#include "ToolError.h"
#include "UtcArgument.h"

#include "platform/base/Clock.h"
#include "platform/prefs/Prefs.h"
#include "store/Crypt.h"
#include "store/DeviceList.h"
#include "store/SimplifiedLogin.h"
#include "store/TextRules.h"
#include "transfer/NewDeviceCreator.h"

#include <nlohmann/json.hpp>

namespace kwo::tool {

namespace {

// A label is 77 characters, a key text at most a few dozen: this only keeps
// an endless line out of memory.
constexpr size_t kMaxStdinLineLength = 4096;

// Serves both as a parser and as a plain check: add-label ignores the result and relies on the
// throw.
DeviceLabel ParseLabelOrFail(std::string_view text)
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
    // With --image no operand is accepted, so the label cannot come from two sources at once.
    if (const auto image = args.Option("image")) {
        args.RequireOperands(0, "neben --image kein LABEL");
        return ReadQrTextFromImage(*image);
    }
    args.RequireOperands(1, "genau ein LABEL");
    // The operand count is checked on the line before, so the first element exists.
    return args.Operands()[0];
}

// A tab separates the columns and a newline ends the record, so the fields are escaped: a device
// name containing either would otherwise break the row. The key is left out.
void PrintDevice(std::ostream& out, const Device& device)
{
    out << EscapeForTerminal(device.PlaceNr()) << '\t' << EscapeForTerminal(device.DeviceId()) << '\t'
        << EscapeForTerminal(device.DeviceName()) << '\n';
}

// Whether the store holds a device entry, readable or not: a new
// administrator password would leave every such record under a key nobody
// can derive any more.
bool DeviceDataExists(DeviceListManager& devices)
{
    if (!devices.GetDeviceList().empty()) {
        return true;
    }
    // Entries that cannot be read do not appear in the device list, so the stored text itself is
    // examined next.
    const std::string stored = platform::Prefs::GetString(devices.List().mPrefsKey, "");
    if (stored.empty()) {
        return false;
    }
    // The last argument turns exceptions off: text that does not parse gives a discarded value,
    // which is not an object and so takes the end() branch below.
    const auto document = nlohmann::json::parse(stored, nullptr, false);
    const auto list = document.is_object() ? document.find("mDeviceList") : document.end();
    // Anything doubtful counts as device data: broken text, a missing mDeviceList or one that is
    // not an array. Of the non-empty texts, only one with an empty list, such as
    // {"mDeviceList":[]}, gives false. The comparison with end() must stay first, because the
    // later tests dereference the iterator.
    return list == document.end() || !list->is_array() || !list->empty();
}

// The text in which opens the error message, so the user learns which of the passwords typed was
// turned down.
void RequireAdminRule(PasswordListManager& passwords, std::string_view password, const char* which)
{
    if (!passwords.TestPasswordConditions(PasswordType::ADMIN, password)) {
        throw ToolError(std::string(which)
            + " erfüllt die Regel nicht: " + passwords.GetPasswordTypeDescription(PasswordType::ADMIN));
    }
}

} // namespace

void RunInit(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Write);
    PasswordListManager& passwords = session.Passwords();
    // Either password alone is enough to refuse, so a store that is only half set up is not
    // overwritten.
    if (passwords.PasswordExists(PasswordType::ADMIN) || passwords.PasswordExists(PasswordType::USER)) {
        throw ToolError("Der Speicher hat schon Passwörter; init ist nur für einen leeren Speicher");
    }
    if (DeviceDataExists(session.Devices())) {
        throw ToolError("Der Speicher enthält schon Gerätedaten; init ist nur für einen leeren Speicher");
    }
    // Both lines are read before either is judged, administrator first, as the help text promises
    // to scripts that pipe them in.
    const auto admin = ReadPasswordLine("Administrator-Passwort");
    const auto user = ReadPasswordLine("Benutzer-Passwort");
    // Both rules first, so a bad user password costs no key derivation.
    RequireAdminRule(passwords, admin.View(), "Administrator-Passwort");
    if (!passwords.TestPasswordConditions(PasswordType::USER, user.View())) {
        throw ToolError("Benutzer-Passwort erfüllt die Regel nicht: "
            + passwords.GetPasswordTypeDescription(PasswordType::USER));
    }
    if (!passwords.AddPassword(PasswordType::ADMIN, admin.View())) {
        throw ToolError("Administrator-Passwort konnte nicht gesetzt werden");
    }
    // If this fails, the administrator password has already been added to the session; the throw
    // leaves before Commit, so it is not committed on its own.
    if (!passwords.AddPassword(PasswordType::USER, user.View())) {
        throw ToolError("Benutzer-Passwort konnte nicht gesetzt werden");
    }
    // A new administrator password makes a stored simplified login stale,
    // as the first-run set-up of the app does.
    SimplifiedLogin::ResetPassword();
    // The stamp comes before Commit so that it is part of what is committed. passwd and add-label
    // keep the same order.
    session.StampWatchdog();
    session.Commit();
    out << "Passwörter gesetzt\n";
}

void RunPasswd(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Write);
    // The login must come before AddPassword: the records have to be readable under the old key
    // before they can be encrypted under the new one.
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    const auto next = ReadPasswordLine("Neues Administrator-Passwort");
    PasswordListManager& passwords = session.Passwords();
    RequireAdminRule(passwords, next.View(), "Neues Administrator-Passwort");
    // Every record is re-encrypted under the new key, then the new entry
    // replaces the old one; the session's transaction makes that one commit.
    if (!passwords.AddPassword(PasswordType::ADMIN, next.View())) {
        throw ToolError("Passwortänderung fehlgeschlagen!");
    }
    // A simplified login stored under the old password no longer fits the new one, so it is
    // dropped as in init.
    SimplifiedLogin::ResetPassword();
    session.StampWatchdog();
    session.Commit();
    // Printed only after Commit, so the message never announces a change that was not committed.
    out << "Administrator-Passwort geändert\n";
}

void RunAddLabel(const ToolArguments& args, std::ostream& out)
{
    // A label from a picture or the command line is checked before the
    // store is touched; one from stdin comes on the line after the password
    // (and so, with the device key in it, never shows in the process list).
    std::optional<platform::SecretString> given;
    if (args.Option("image") || !args.Operands().empty()) {
        std::string text = LabelOperandOrImage(args);
        // Called only for its throw: a bad label ends the command before the store is opened or a
        // password is asked for.
        ParseLabelOrFail(text);
        given.emplace(platform::SecretString::Take(text));
    }
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Write);
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    // Only the chosen side of the conditional runs, so stdin is not read for a label that was
    // already given. Otherwise the label is read here, after the password, which is the order of
    // lines the help text describes.
    const platform::SecretString text
        = given ? std::move(*given) : ReadSecretLine("LABEL", kMaxStdinLineLength);
    // Needed for a label that has just come from stdin; for one given earlier it repeats the first
    // check with the same result.
    ParseLabelOrFail(text.View());
    auto device = NewDeviceCreator::Create(text.View());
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
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Read);
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    // The session is open for reading only, so nothing is stamped or committed. An empty list
    // prints nothing and still counts as success.
    for (const auto& device : session.Devices().GetDeviceList()) {
        PrintDevice(out, *device);
    }
}

void RunExport(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "keine weiteren Argumente");
    const auto ids = args.ListOption("ids");
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Read);
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    const std::string json = session.Devices().ExportDeviceListToJson(ids);
    // An empty text means failure. Throwing here keeps a blank line from reaching stdout, where it
    // could be saved as an export.
    if (json.empty()) {
        throw ToolError("Export fehlgeschlagen");
    }
    out << json << '\n';
}

void RunImport(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(1, "genau eine DATEI");
    // The file is read and its fields are checked before the session opens, so an unusable file
    // fails without a password prompt and without holding the data folder.
    const std::string json = ReadImportFile(args.Operands()[0]);
    CheckImportFieldBounds(json);
    StoreSession session(args.Option("data-dir"), StoreSession::Access::Write);
    session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
    // ImportDeviceList is handed the session, and its result is printed as the success line.
    // Unlike init and passwd, this function does no stamping or committing of its own.
    out << ImportDeviceList(
        session, json, "Nichts importiert: Datei beschädigt, Prüfsumme falsch oder Liste leer")
        << '\n';
}

void RunCode(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "nur --id, --key und --utc");
    const auto id = args.Option("id");
    if (!id) {
        throw ToolError("code braucht --id ID (und den Schlüssel auf der Standardeingabe)");
    }
    // On stdin the key stays out of the process list; --key is for tests
    // with published keys.
    const auto keyOption = args.Option("key");
    // Only one side runs, so with --key nothing is read from stdin.
    const platform::SecretString keyText = keyOption ? platform::SecretString(*keyOption)
                                                     : ReadSecretLine("Schlüssel (HEX)", kMaxStdinLineLength);
    const auto key = ParseHexKey(keyText.View());
    if (!key) {
        throw ToolError("Der Schlüssel besteht nicht aus Hex-Ziffernpaaren");
    }
    // Without --utc the clock stays as it is and the code is for the present minute.
    if (const auto utc = args.Option("utc")) {
        const auto ticks = ParseUtcArgument(*utc);
        if (!ticks) {
            throw ToolError("--utc erwartet YYYY-MM-DDTHH:MM[:SS]Z");
        }
        // GetCode has no parameter for the time and reads the clock instead, so the requested
        // moment is set as a fake clock around the call.
        platform::Clock::Set(std::make_shared<platform::FakeClock>(*ticks));
    }
    // The span only points at the bytes in key, so key has to outlive the call.
    const std::string code = Crypt::GetCode(*id, std::span<const uint8_t>(key->data(), key->size()));
    // Comes before the check for an empty code, so the throw there does not leave the fake clock
    // installed.
    platform::Clock::Set(nullptr);
    if (code.empty()) {
        throw ToolError("Kein Code berechenbar (Geräte-ID leer oder länger als 16 Zeichen?)");
    }
    out << code << '\n';
}

void RunLabel(const ToolArguments& args, std::ostream& out)
{
    // The key is printed in plain text along with the other fields. No login is needed, since
    // everything shown comes from the label itself and not from the store.
    const DeviceLabel label = ParseLabelOrFail(LabelOperandOrImage(args));
    // The values a device made from this label holds: its setters trim.
    nlohmann::ordered_json json;
    // ordered_json keeps the order of insertion, so the output matches the order in the help text;
    // the plain json type would sort by name and put aesKey first.
    json["deviceId"] = TrimWhiteSpace(label.mDeviceId);
    json["deviceName"] = TrimWhiteSpace(label.mDeviceName);
    json["placeNr"] = TrimWhiteSpace(label.mPlaceNr);
    json["aesKey"] = TrimWhiteSpace(label.mAesKey);
    // An indent of -1 keeps the output on one line, and false leaves umlauts as they are instead
    // of escaping them. With replace, bytes that are not valid UTF-8 become U+FFFD; the default
    // handler would throw.
    out << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void PrintHelp(std::ostream& out)
{
    // In a raw string \t and \xNN are printed as typed, which the description of the list output
    // relies on. The literal ends at the first closing parenthesis followed by a quote, so the
    // text must not contain that pair. Limits such as 8 MiB or 256 bytes are plain words here and
    // must be changed by hand along with the code.
    out << R"(kwopin-tool: Einrichten und Prüfen des kwopin-Gerätespeichers.

Passwörter, Labels und Schlüssel kommen von der Standardeingabe, eines pro
Zeile: Argumente sieht jeder Benutzer des Rechners in der Prozessliste.
Exit 0 bei Erfolg, sonst 1 mit einer Zeile auf stderr. Ein Befehl hält den
Datenordner für sich; läuft dort schon kwopin (App oder Tool), endet er mit
"Der Datenordner wird gerade von kwopin benutzt".

  kwopin-tool init [--data-dir D]
      stdin: Administrator-Passwort, Benutzer-Passwort. Setzt beide in einem
      leeren Speicher (ohne Passwörter und ohne Gerätedaten).
  kwopin-tool passwd [--data-dir D]
      stdin: Administrator-Passwort, neues Administrator-Passwort. Verschlüsselt
      alle Daten neu und löscht die vereinfachte Anmeldung.
  kwopin-tool add-label [--data-dir D] [--image BILD]
      stdin: Administrator-Passwort, LABEL. Legt das Gerät eines QR-Labels an
      (ein Gerät mit derselben ID wird ersetzt); mit --image aus einem Foto
      oder Bildschirmfoto des Labels (PNG/JPEG), dann ohne LABEL-Zeile. Das
      LABEL als Argument geht auch, steht dann aber samt Schlüssel in der
      Prozessliste.
  kwopin-tool list [--data-dir D]
      stdin: Administrator-Passwort. Ein Gerät pro Zeile:
      Platznummer<TAB>Geräte-ID<TAB>Name (keine Schlüssel; Steuerzeichen als
      \xNN, \t, \n, \r, \u00NN, der Rückstrich als \\).
  kwopin-tool export [--data-dir D] [--ids ID,ID,...]
      stdin: Administrator-Passwort. Gibt die exportierte Geräteliste (JSON) aus.
  kwopin-tool import [--data-dir D] DATEI
      stdin: Administrator-Passwort. Importiert eine exportierte Geräteliste
      (gewöhnliche Datei bis 8 MiB, Textfelder bis 256 Bytes) und gibt die
      Zahl der importierten Geräte aus.
  kwopin-tool code --id ID [--utc YYYY-MM-DDTHH:MM[:SS]Z]
      stdin: Schlüssel (HEX). Gibt den vierstelligen PIN-Code der Minute aus
      (Standard: jetzt). --key HEX statt stdin nur für bekannte Testschlüssel.
  kwopin-tool label "LABEL" | --image BILD
      Gibt das gelesene Label als JSON aus (deviceId, deviceName, placeNr, aesKey);
      mit --image aus einem Foto oder Bildschirmfoto des Labels (PNG/JPEG).
  kwopin-tool send-qr [--data-dir D] [--ids ID,ID,...] --out ORDNER
      stdin: Administrator-Passwort. Schreibt die QR-Teile des Exports als
      nummerierte PNG-Bilder in ORDNER (neu oder ohne frühere QR-Bilder), wie
      sie ein sendendes Telefon zeigt, und gibt ihre Pfade aus. Die Bilder
      enthalten die Geräteschlüssel: nur für den Benutzer lesbar.
  kwopin-tool receive [--data-dir D] DATEI...
      stdin: Administrator-Passwort. Liest QR-Teile aus Bildern und Videos (in
      beliebiger Reihenfolge; doppelte und fremde Codes zählen nicht), setzt
      sie zusammen, importiert die Geräte wie der Empfangen-Bildschirm und gibt
      ihre Zahl aus. Fehlen Teile, nennt die Fehlerzeile wie viele.
  kwopin-tool write-display [--data-dir D] --id ID [--ble bluez|sim|sim:FEHLER] [--timeout S]
      stdin: Administrator-Passwort. Schreibt Geräte-ID, Schlüssel und die
      jetzige Zeit (UTC) des Geräts an ein PIN-Display "KWO Pin Display",
      über BlueZ am Systembus (Standard) oder das simulierte Display (sim).
      Exit 0 nur, wenn das Display den letzten Block bestätigt hat; sonst
      eine Fehlerzeile: kein Bluetooth, kein Display in S Sekunden
      (Standard 20) gefunden, nicht bestätigt (nach weiteren S Sekunden).

Datenordner: --data-dir D, sonst $KWOPIN_DATA_DIR, sonst
$XDG_DATA_HOME/kwopin (Standard ~/.local/share/kwopin).
)";
}

} // namespace kwo::tool
