// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/controls.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace corvane {
namespace {

using enum ControlKind;
constexpr Alignment kRight = Alignment::kRight;

constexpr std::array kControls = {
    Control{"Label1",
            kLabel,
            "Output Frequency  MHz",
            {360, 480, 1935, 255},
            0,
            kRight},
    Control{"Fout",
            kTextBox,
            "2320.1",
            {2400, 480, 1575, 285},
            7,
            Alignment::kLeft,
            true},
    Control{"Label2",
            kLabel,
            "RF Multiplication",
            {360, 840, 1935, 255},
            1,
            kRight},
    Control{"Mult",
            kTextBox,
            "24",
            {2400, 840, 1575, 285},
            8,
            Alignment::kLeft,
            true},
    Control{"Label3",
            kLabel,
            "Master Reference  MHz",
            {360, 1200, 1935, 255},
            2,
            kRight},
    Control{"Fref",
            kTextBox,
            "250",
            {2400, 1200, 1575, 285},
            9,
            Alignment::kLeft,
            true},
    Control{"Label4",
            kLabel,
            "JT4 Submode or PI4",
            {360, 1560, 1935, 255},
            3,
            kRight},
    Control{"JTMode", kComboBox, "D", {2400, 1560, 1575, 315}, 13},
    Control{"Ref800",
            kCheckBox,
            "JT4G Reference Tone0 = 800Hz",
            {720, 2040, 3255, 255},
            23},
    Control{"Label5",
            kLabel,
            "Reference Tone   Hz",
            {360, 2400, 1935, 255},
            4,
            kRight},
    Control{"RefTone", kTextBox, "1270", {2400, 2400, 1575, 285}, 10},
    Control{"Label6",
            kLabel,
            "FSK CW  (key up) Tone",
            {360, 2760, 1935, 255},
            5,
            kRight},
    Control{"UpTone", kTextBox, "400", {2400, 2760, 1575, 285}, 11},
    Control{"Label7",
            kLabel,
            "FSK CW (key down) Tone",
            {360, 3120, 1935, 255},
            6,
            kRight},
    Control{"DownTone", kTextBox, "800", {2400, 3120, 1575, 285}, 12},
    Control{
        "Label9", kLabel, "Aux Tone  Hz", {360, 3480, 1935, 255}, 19, kRight},
    Control{"SpTone", kTextBox, "1000", {2400, 3480, 1575, 285}, 18},
    Control{
        "Label8", kLabel, "Configuration", {360, 3840, 1935, 255}, 16, kRight},
    Control{
        "Config", kComboBox, "Direct Freq Gen", {2400, 3840, 1575, 315}, 17},
    Control{"Command1", kPushButton, "Calculate", {2400, 4200, 1575, 495}, 14},
    Control{"Warning",
            kLabel,
            "Warning",
            {4920, 120, 4575, 495},
            20,
            Alignment::kCentre,
            true,
            true,
            kWarningFontPoints},
    Control{"Text1", kMultiLineTextBox, "", {4440, 720, 6135, 3255}, 15},
    Control{"Label10",
            kLabel,
            "SSB Carrier, Tuning Point",
            {5760, 4080, 1935, 255},
            22,
            kRight,
            false,
            true},
    Control{"SSBCarrier",
            kTextBox,
            "",
            {7800, 4080, 1575, 285},
            21,
            Alignment::kLeft,
            false,
            true},
};

}  // namespace

std::span<const Control> FormControls() { return kControls; }

const Control& FindControl(std::string_view name) {
  for (const Control& control : kControls) {
    if (control.name == name) return control;
  }
  std::abort();  // a name the table lacks is a fault in the program
}

const std::vector<ListEntry>& ListEntriesOf(std::string_view name) {
  static const std::vector<ListEntry> none;
  if (name == "JTMode") return JTModeEntries();
  if (name == "Config") return ConfigEntries();
  return none;
}

std::vector<std::string_view> FocusOrder() {
  std::vector<const Control*> focusable;
  for (const Control& control : kControls) {
    if (control.kind != kLabel) focusable.push_back(&control);
  }
  std::ranges::sort(focusable, {}, &Control::tab_index);
  std::vector<std::string_view> names;
  for (const Control* control : focusable) names.push_back(control->name);
  return names;
}

}  // namespace corvane
