/* SPDX-License-Identifier: GPL-3.0-or-later */
// The floor of the whole-process benchmarks: a process that does nothing.
int main(void) { return 0; }
