// SPDX-License-Identifier: GPL-3.0-or-later
// Built without the Arduino core (avr-gcc alone, as the simulation
// builds it): the start the core's main() would make.
#ifndef ARDUINO
void setup();
void loop();

int main() {
  setup();
  for (;;) loop();
}
#endif
