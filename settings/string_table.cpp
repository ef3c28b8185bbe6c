// The texts: ASCII for the name and notice, GBK (code page 936) for the
// parameter labels, Shift-JIS (932) with GBK alternates for the Options page.
// The bytes are written out so no source encoding can change them.
#include "settings/string_table.h"

#include <array>

#include "settings/strings.h"

namespace lunsen {
namespace {

constexpr std::array<StringEntry, 16> kStrings{{
    {Id(StringId::kEffectName), "lunsen", nullptr},
    {Id(StringId::kLegalNotice), "Copyright (c) 2026 lunsen authors. All rights reserved.", nullptr},
    // 颜色阈值 colour threshold
    {Id(StringId::kThresholdName), "\xD1\xD5\xC9\xAB\xE3\xD0\xD6\xB5", nullptr},
    // 柔软 softness
    {Id(StringId::kSoftnessName), "\xC8\xE1\xC8\xED", nullptr},
    // 色键启用 colour key on
    {Id(StringId::kKeyEnableName), "\xC9\xAB\xBC\xFC\xC6\xF4\xD3\xC3", nullptr},
    {Id(StringId::kKeyEnableText), "", nullptr},
    // 键颜色 key colour
    {Id(StringId::kKeyColorName), "\xBC\xFC\xD1\xD5\xC9\xAB", nullptr},
    // 色键 colour key (group)
    {Id(StringId::kKeyGroupName), "\xC9\xAB\xBC\xFC", nullptr},
    // 键颜色阈值 key colour threshold
    {Id(StringId::kKeyThresholdName), "\xBC\xFC\xD1\xD5\xC9\xAB\xE3\xD0\xD6\xB5", nullptr},
    // 反转 invert
    {Id(StringId::kInvertName), "\xB7\xB4\xD7\xAA", nullptr},
    {Id(StringId::kInvertText), "", nullptr},
    // 偏差 bias
    {Id(StringId::kBiasName), "\xC6\xAB\xB2\xEE", nullptr},
    // 設定 （次回起動から有効になります） / 设置 (下次启动生效)
    {Id(StringId::kOptionsTitle),
     "\x90\xDD\x92\xE8\x20\x81\x69\x8E\x9F\x89\xF1\x8B\x4E\x93\xAE\x82\xA9\x82\xE7\x97\x4C"
     "\x8C\xF8\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81\x6A",
     "\xC9\xE8\xD6\xC3\x20\x28\xCF\xC2\xB4\xCE\xC6\xF4\xB6\xAF\xC9\xFA\xD0\xA7\x29"},
    // カラーキー関連のパラメータを階層化する / 分组色键参数
    {Id(StringId::kOptionsGroupKeys),
     "\x83\x4A\x83\x89\x81\x5B\x83\x4C\x81\x5B\x8A\xD6\x98\x41\x82\xCC\x83\x70\x83\x89\x83"
     "\x81\x81\x5B\x83\x5E\x82\xF0\x8A\x4B\x91\x77\x89\xBB\x82\xB7\x82\xE9",
     "\xB7\xD6\xD7\xE9\xC9\xAB\xBC\xFC\xB2\xCE\xCA\xFD"},
    // 現在のパラメータ設定をデフォルト値として記憶する / 设置当前参数为默认
    {Id(StringId::kOptionsStoreCurrent),
     "\x8C\xBB\x8D\xDD\x82\xCC\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\x90\xDD\x92\xE8\x82"
     "\xF0\x83\x66\x83\x74\x83\x48\x83\x8B\x83\x67\x92\x6C\x82\xC6\x82\xB5\x82\xC4\x8B\x4C"
     "\x89\xAF\x82\xB7\x82\xE9",
     "\xC9\xE8\xD6\xC3\xB5\xB1\xC7\xB0\xB2\xCE\xCA\xFD\xCE\xAA\xC4\xAC\xC8\xCF"},
    // パラメータのデフォルト値設定を初期状態に復帰する / 恢复初始默认参数值
    {Id(StringId::kOptionsRestoreFactory),
     "\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\x82\xCC\x83\x66\x83\x74\x83\x48\x83\x8B\x83"
     "\x67\x92\x6C\x90\xDD\x92\xE8\x82\xF0\x8F\x89\x8A\xFA\x8F\xF3\x91\xD4\x82\xC9\x95\x9C"
     "\x8B\x41\x82\xB7\x82\xE9",
     "\xBB\xD6\xB8\xB4\xB3\xF5\xCA\xBC\xC4\xAC\xC8\xCF\xB2\xCE\xCA\xFD\xD6\xB5"},
}};

}  // namespace

std::span<const StringEntry> StringTable() { return kStrings; }

const StringEntry* FindString(int32_t id) {
    for (const StringEntry& entry : kStrings)
        if (entry.id == id) return &entry;
    return nullptr;
}

const char* SelectText(const StringEntry& entry, uint32_t language_code, unsigned code_page) {
    if (!entry.alternate) return entry.primary;
    const bool japanese = language_code == kLanguageJapanese || (language_code == 0 && code_page == 932);
    return japanese ? entry.primary : entry.alternate;
}

}  // namespace lunsen
