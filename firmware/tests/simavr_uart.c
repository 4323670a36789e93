/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Runs an AVR program in simavr and writes what it sends on UART 0, byte
 * for byte, to a file: simavr's own program shows UART output only as
 * coloured lines with control characters masked, and cannot tell a
 * program that stopped from one that crashed or hung.
 *
 *   simavr_uart MCU FREQUENCY PROGRAM.elf OUTPUT [INPUT]
 *
 * With INPUT, the bytes of that file are sent to the program on UART 0,
 * as fast as its receiver takes them.
 *
 * Exit status 0 when the program put the controller to sleep with
 * interrupts off (its way to say it is done), 1 when it crashed, ran
 * longer than a simulated minute or could not be loaded. */
#include <stdio.h>
#include <stdlib.h>

#include "avr_uart.h"
#include "sim_avr.h"
#include "sim_elf.h"

static void WriteByte(struct avr_irq_t* irq, uint32_t value, void* output) {
  (void)irq;
  fputc((int)(value & 0xFF), (FILE*)output);
}

/* The bytes still to send and whether the receiver takes more now. */
typedef struct {
  FILE* file;
  avr_irq_t* receiver;
  int stopped;
} Input;

/* The receiver's FIFO has room (XON, signalled again and again while it
 * has): send until it is full (XOFF, signalled from inside the send). */
static void ResumeInput(struct avr_irq_t* irq, uint32_t value, void* param) {
  Input* input = param;
  int c;
  (void)irq;
  (void)value;
  input->stopped = 0;
  while (!input->stopped && input->file != NULL &&
         (c = fgetc(input->file)) != EOF) {
    avr_raise_irq(input->receiver, (uint32_t)c);
  }
}

static void StopInput(struct avr_irq_t* irq, uint32_t value, void* param) {
  (void)irq;
  (void)value;
  ((Input*)param)->stopped = 1;
}

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    fprintf(stderr,
            "usage: simavr_uart MCU FREQUENCY PROGRAM.elf OUTPUT [INPUT]\n");
    return 2;
  }
  elf_firmware_t firmware = {0};
  if (elf_read_firmware(argv[3], &firmware) != 0) {
    fprintf(stderr, "simavr_uart: cannot read %s\n", argv[3]);
    return 1;
  }
  avr_t* avr = avr_make_mcu_by_name(argv[1]);
  if (avr == NULL) {
    fprintf(stderr, "simavr_uart: no controller %s\n", argv[1]);
    return 1;
  }
  avr_init(avr);
  avr_load_firmware(avr, &firmware);
  avr->frequency = (uint32_t)strtoul(argv[2], NULL, 10);

  FILE* output = fopen(argv[4], "wb");
  if (output == NULL) {
    perror(argv[4]);
    return 1;
  }
  /* The bytes go to the file only, not also to the terminal. */
  uint32_t flags = 0;
  avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
  flags &= ~AVR_UART_FLAG_STDIO;
  avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
  avr_irq_register_notify(
      avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
      WriteByte, output);

  Input input = {NULL, NULL, 1};
  if (argc == 6) {
    input.file = fopen(argv[5], "rb");
    if (input.file == NULL) {
      perror(argv[5]);
      return 1;
    }
    input.receiver =
        avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_irq_register_notify(
        avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON),
        ResumeInput, &input);
    avr_irq_register_notify(
        avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF),
        StopInput, &input);
  }

  const avr_cycle_count_t limit = (avr_cycle_count_t)avr->frequency * 60;
  int state = cpu_Running;
  while (state != cpu_Done && state != cpu_Crashed && avr->cycle < limit) {
    state = avr_run(avr);
  }
  fprintf(stderr, "simavr_uart: %s after %llu cycles\n",
          state == cpu_Done      ? "done"
          : state == cpu_Crashed ? "crashed"
                                 : "stopped at the cycle limit",
          (unsigned long long)avr->cycle);
  avr_terminate(avr);
  if (input.file != NULL) fclose(input.file);
  /* What elf_read_firmware allocated; simavr has no call to free it. */
  for (uint32_t k = 0; k < firmware.symbolcount; ++k) free(firmware.symbol[k]);
  free(firmware.symbol);
  free(firmware.flash);
  free(firmware.eeprom);
  free(firmware.fuse);
  free(firmware.lockbits);
  if (fclose(output) != 0) {
    perror(argv[4]);
    return 1;
  }
  return state == cpu_Done ? 0 : 1;
}
