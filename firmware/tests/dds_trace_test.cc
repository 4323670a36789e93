// SPDX-License-Identifier: GPL-3.0-or-later
// The DDS pins read into loads, and the trace file's lines.
#include "firmware/sim/dds_trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives the four pins as a sketch does and keeps what the decoder says.
struct Pins {
  dds_serial dds{};
  double t = 0;
  std::vector<dds_event> events;
  std::vector<dds_load> loads;

  void Set(dds_pin pin, int level) {
    dds_load load{};
    t += 1e-6;
    const dds_event event = dds_serial_pin(&dds, pin, level, t, &load);
    if (event == DDS_NOTHING) return;
    events.push_back(event);
    if (event == DDS_LOADED) loads.push_back(load);
  }
  void Pulse(dds_pin pin) {
    Set(pin, 1);
    Set(pin, 0);
  }
  void EnterSerialMode() {
    Pulse(DDS_RESET);
    Pulse(DDS_W_CLK);
    Pulse(DDS_FQ_UD);
  }
  // `count` bits of `bits`, the lowest first, DATA changing only while
  // W_CLK is low, as the AD9850 needs.
  void Shift(std::uint64_t bits, int count) {
    for (int k = 0; k < count; ++k) {
      Set(DDS_DATA, static_cast<int>(bits >> k & 1));
      Pulse(DDS_W_CLK);
    }
  }
};

TEST(DdsSerial, ReadsTheWordLeastSignificantBitFirstThenTheControlByte) {
  Pins pins;
  pins.EnterSerialMode();
  pins.Shift(0x5A12345678u, 40);
  const double update = pins.t + 1e-6;
  pins.Pulse(DDS_FQ_UD);
  pins.Shift(0x04FFFFFFFFu, 40);
  pins.Pulse(DDS_FQ_UD);
  ASSERT_EQ(pins.events, (std::vector<dds_event>{
                             DDS_WAS_RESET, DDS_SERIAL_MODE, DDS_LOADED,
                             DDS_LOADED}));
  EXPECT_EQ(pins.loads[0].word, 0x12345678u);
  EXPECT_EQ(pins.loads[0].control, 0x5Au);
  // The time of the load is FQ_UD's rising edge.
  EXPECT_DOUBLE_EQ(pins.loads[0].seconds, update);
  EXPECT_EQ(pins.loads[1].word, 0xFFFFFFFFu);
  EXPECT_EQ(pins.loads[1].control, DDS_POWER_DOWN);
}

TEST(DdsSerial, DataIsTakenAtTheRisingEdgeOfWClk) {
  Pins pins;
  pins.EnterSerialMode();
  for (int k = 0; k < 40; ++k) {
    pins.Set(DDS_DATA, 1);
    pins.Set(DDS_W_CLK, 1);
    pins.Set(DDS_DATA, 0);  // too late for this bit
    pins.Set(DDS_W_CLK, 0);
  }
  pins.Pulse(DDS_FQ_UD);
  ASSERT_EQ(pins.loads.size(), 1u);
  EXPECT_EQ(pins.loads[0].word, 0xFFFFFFFFu);
  EXPECT_EQ(pins.loads[0].control, 0xFFu);
}

TEST(DdsSerial, NoLoadWithoutSerialModeOrFortyBits) {
  struct Case {
    const char* what;
    int bits;
    bool reset_before_update;
  };
  const Case cases[] = {
      {"39 bits", 39, false},
      {"41 bits", 41, false},
      {"a reset in the middle", 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pins pins;
    pins.EnterSerialMode();
    pins.Shift(0xFFFFFFFFFFu, 20);
    if (c.reset_before_update) pins.EnterSerialMode();
    pins.Shift(0xFFFFFFFFFFu, c.bits - 20);
    pins.Pulse(DDS_FQ_UD);
    EXPECT_TRUE(pins.loads.empty());
  }
  // 40 bits in parallel mode are 40 byte writes: a FQ_UD after them
  // enters serial mode and loads nothing.
  Pins parallel;
  parallel.Shift(0x1234567890u, 40);
  parallel.Pulse(DDS_FQ_UD);
  EXPECT_EQ(parallel.events, std::vector<dds_event>{DDS_SERIAL_MODE});

  Pins short_load;
  short_load.EnterSerialMode();
  short_load.Shift(0, 39);
  short_load.Pulse(DDS_FQ_UD);
  EXPECT_EQ(short_load.events.back(), DDS_BAD_UPDATE);
  EXPECT_EQ(short_load.dds.bits_at_update, 39u);
}

TEST(DdsTrace, LinesAreReadBackAsWritten) {
  const dds_load loads[] = {{-0.25, 0x00000000u, 0x04},
                            {0.0000625, 0x3F5C28F6u, 0x01},
                            {59.5, 0xFFFFFFFFu, 0xFF}};
  for (const dds_load& load : loads) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    dds_trace_write(file, &load);
    std::rewind(file);
    char line[64] = "";
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    dds_load read{};
    ASSERT_EQ(dds_trace_read_line(line, &read), 1) << line;
    EXPECT_NEAR(read.seconds, load.seconds, 1e-9) << line;
    EXPECT_EQ(read.word, load.word) << line;
    EXPECT_EQ(read.control, load.control) << line;
  }
}

TEST(DdsTrace, ReadsLinesAsAPersonMightWriteThem) {
  struct Case {
    const char* line;
    int result;
  };
  const Case cases[] = {
      {"# the AVR beacon, crystal +100 ppm\n", 0},
      {"\n", 0},
      {"  \r\n", 0},
      {"1.5 3f5c28f6 00", 1},
      {"\t12.000000\t3F5C28F6  04 \r\n", 1},
      {"-0.001 00000000 04\n", 1},
      {"1.5 3F5C28F 00", -1},     // seven digits
      {"1.5 3F5C28F60 00", -1},   // nine
      {"1.5 3F5C28F6 4", -1},     // one digit of control
      {"1.5 3F5C28F6", -1},       // no control
      {"1,5 3F5C28F6 00", -1},    // a decimal comma
      {"1.5 3F5C28G6 00", -1},    // not hexadecimal
      {"1.5 3F5C28F6 00 x", -1},  // more after the control
      {". 3F5C28F6 00", -1},      // no digits
  };
  for (const Case& c : cases) {
    dds_load load{};
    EXPECT_EQ(dds_trace_read_line(c.line, &load), c.result) << c.line;
  }
  dds_load load{};
  ASSERT_EQ(dds_trace_read_line("\t12.125\t3f5c28f6  04 \r\n", &load), 1);
  EXPECT_EQ(load.seconds, 12.125);
  EXPECT_EQ(load.word, 0x3F5C28F6u);
  EXPECT_EQ(load.control, 0x04u);
}

}  // namespace
