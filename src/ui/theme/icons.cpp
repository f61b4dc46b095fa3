/*
 * Resolves icon names to one-character strings of the icon font, from a constant table compiled
 * into the program. C++ asks by name and gets the glyph from a scan of that table. QML reads a
 * property map that the singleton fills from the same table in its constructor and then freezes,
 * so a new line in the table reaches both sides. After construction nothing here changes, and a
 * write from QML is answered with the value already held.
 */
#include "ui/theme/icons.h"

#include "ui/theme/app_fonts.h"

namespace {

// The Material Icons code points in use, under the font's own names. A screen that needs
// another icon adds its line here (the names and code points are the font's: see its
// codepoints list).
constexpr IconCode kIcons[] = {
    {"home", 0xe88a},
    {"people", 0xe7fb},
    {"people_outline", 0xe7fc},
    {"volunteer_activism", 0xea70},
    {"groups", 0xf233},
    {"group", 0xe7ef},
    {"person", 0xe7fd},
    {"person_outline", 0xe7ff},
    {"person_add", 0xe7fe},
    {"group_add", 0xe7f0},
    {"person_search", 0xf106},
    {"group_off", 0xe747},
    {"search", 0xe8b6},
    {"add", 0xe145},
    {"edit", 0xe3c9},
    {"delete_outline", 0xe92e},
    {"close", 0xe5cd},
    {"check", 0xe5ca},
    {"done", 0xe876},
    {"check_circle", 0xe86c},
    {"lock", 0xe897},
    {"lock_open", 0xe898},
    {"key", 0xe73c},
    {"admin_panel_settings", 0xef3d},
    {"badge", 0xea67},
    {"sync", 0xe627},
    {"checklist", 0xe6b1},
    {"cloud_sync", 0xeb5a},
    {"cloud_done", 0xe2bf},
    {"cloud_off", 0xe2c1},
    {"refresh", 0xe5d5},
    {"phone", 0xe0cd},
    {"phone_android", 0xe324},
    {"link_off", 0xe16f},
    {"call", 0xe0b0},
    {"mail", 0xe158},
    {"email", 0xe0be},
    {"alternate_email", 0xe0e6},
    {"location_on", 0xe0c8},
    {"support_agent", 0xf0e2},
    {"insert_drive_file", 0xe24d},
    {"description", 0xe873},
    {"picture_as_pdf", 0xe415},
    {"image", 0xe3f4},
    {"hide_image", 0xf022},
    {"add_a_photo", 0xe439},
    {"photo_library", 0xe413},
    {"attach_file", 0xe226},
    {"folder_open", 0xe2c8},
    {"upload", 0xf09b},
    {"upload_file", 0xe9fc},
    {"download", 0xf090},
    {"share", 0xe80d},
    {"table_chart", 0xe265},
    {"table_rows", 0xf101},
    {"grid_view", 0xe9b0},
    {"trending_up", 0xe8e5},
    {"trending_down", 0xe8e3},
    {"insights", 0xf092},
    {"dashboard", 0xe871},
    {"flag", 0xe153},
    {"church", 0xeaae},
    {"menu_book", 0xea19},
    {"bookmark", 0xe866},
    {"sticky_note_2", 0xf1fc},
    {"notes", 0xe26c},
    {"repeat", 0xe040},
    {"receipt_long", 0xef6e},
    {"payments", 0xef63},
    {"account_balance", 0xe84f},
    {"credit_card", 0xe870},
    {"savings", 0xe2eb},
    {"sell", 0xf05b},
    {"category", 0xe574},
    {"inventory_2", 0xe1a1},
    {"cake", 0xe7e9},
    {"work", 0xe8f9},
    {"event", 0xe878},
    {"event_seat", 0xe903},
    {"calendar_today", 0xe935},
    {"water_drop", 0xe798},
    {"videocam", 0xe04b},
    {"mic", 0xe029},
    {"play_circle", 0xe1c4},
    {"play_circle_filled", 0xe038},
    {"error", 0xe000},
    {"error_outline", 0xe001},
    {"warning", 0xe002},
    {"info", 0xe88e},
    {"auto_awesome", 0xe65f},
    {"expand_more", 0xe5cf},
    {"chevron_right", 0xe5cc},
    {"arrow_back", 0xe5c4},
    {"more_vert", 0xe5d4},
    {"filter_list", 0xe152},
    {"settings", 0xe8b8},
    {"logout", 0xe9ba},
    {"visibility", 0xe8f4},
    {"visibility_off", 0xe8f5},
    {"light_mode", 0xe518},
    {"dark_mode", 0xe51c},
    {"block", 0xe14b},
    {"undo", 0xe166},
    {"edit_note", 0xe745},
    {"open_in_new", 0xe89e},
    {"chevron_left", 0xe5cb},
    {"arrow_drop_down", 0xe5c5},
    {"calendar_month", 0xebcc},
    {"wc", 0xe63d},
    {"favorite_border", 0xe87e},
    {"phone_forwarded", 0xe61c},
    {"how_to_reg", 0xe174},
    {"event_available", 0xe614},
    {"apartment", 0xea40},
    {"family_restroom", 0xf1a2},
    {"sms", 0xe625},
    {"chat", 0xe0b7},
    {"handshake", 0xebcb},
    {"contact_phone", 0xe0cf},
    {"phone_iphone", 0xe325},
    // Home and community.
    {"add_card", 0xeb86},
    {"add_circle", 0xe147},
    {"favorite", 0xe87d},
    {"group_work", 0xe886},
    {"home_work", 0xea09},
    {"waving_hand", 0xe766},
};

}  // namespace

// The span views the constant array above, which lives as long as the program, so a caller may
// keep it without copying.
std::span<const IconCode> Icons::table() { return kIcons; }

// A linear scan that compares case and all, so "Home" does not find "home". If a name stood in the
// table twice, the first line would win here, while the QML map would end up with the last.
QString Icons::glyph(const QString& name)
{
    for (const IconCode& icon : kIcons) {
        // The length of 1 matters: code is a single char32_t with no terminator after it, so
        // fromUcs4 must not look for one.
        if (name == QLatin1String(icon.name))
            return QString::fromUcs4(&icon.code, 1);
    }
    return {};
}

// Handing this to the base's constructor for derived types lets QML see this class's own
// meta-object rather than that of a plain property map.
IconsSingleton::IconsSingleton(QObject* parent) : QQmlPropertyMap(this, parent)
{
    // The fonts are loaded before the family name is taken, because the map stores a copy of that
    // string and would not follow a later change.
    AppFonts::load();
    // "family" shares its key space with the icon names: a table line with that name would
    // overwrite the font family in the loop below.
    insert(QStringLiteral("family"), AppFonts::iconFamily);
    for (const IconCode& icon : Icons::table())
        insert(QLatin1String(icon.name), QString::fromUcs4(&icon.code, 1));
    // Has to come after the inserts, since a frozen map accepts no new keys. Freezing alone leaves
    // existing values writable, which is why updateValue is overridden too.
    freeze();
}

// QML stores whatever this returns, so returning the present value turns the write into no change.
// Inserts from C++ do not pass through here.
QVariant IconsSingleton::updateValue(const QString& key, const QVariant& input)
{
    // The table is fixed: a write from QML keeps the old value.
    Q_UNUSED(input)
    return value(key);
}
