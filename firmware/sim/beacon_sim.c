/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Runs a beacon's firmware on a simulated ATmega328P at 16 MHz with a
 * simulated GPS receiver, and writes every load of its DDS to a trace file
 * (firmware/sim/dds_trace.h).
 *
 *   beacon_sim [--crystal-ppm PPM] [--seconds S] [--no-fix] PROGRAM.elf
 *              TRACE
 *
 * The GPS: its one pulse per second on PB0 (Arduino pin 8), high for
 * 100 ms from each true second, and its sentences at 9600 baud on RX,
 * $GNRMC (status A, or V with --no-fix: a receiver without a fix) and
 * $GPZDA, starting 100 ms after each second. The
 * controller starts 2.5 s before the first pulse, which is second 0 of a
 * minute (14:00:00); the sentences of seconds 58 and 59 come before it,
 * as a receiver's do that has just found its fix.
 *
 * The crystal: PPM off its 16 MHz (a positive PPM runs fast), so the
 * firmware's seconds are not quite the GPS's. Trace times are true
 * seconds from the first pulse.
 *
 * The DDS pins are PB1 W_CLK, PB2 FQ_UD, PB3 DATA, PB4 RESET (Arduino
 * pins 9 to 12). What the firmware says on TX goes into the trace as
 * comment lines, and so do resets and updates that load nothing.
 *
 * Exit status 0 when S seconds (61) from the first pulse were simulated,
 * 1 when the firmware crashed or stopped, 2 for a usage error. */
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "avr_ioport.h"
#include "avr_uart.h"
#include "firmware/sim/dds_trace.h"
#include "sim_avr.h"
#include "sim_elf.h"
#include "sim_interrupts.h"
#include "sim_io.h"
#include "sim_regbit.h"

#define CLOCK_HZ 16000000.0
#define LEAD_SECONDS 2.5
#define FIRST_SENTENCE (-2) /* seconds 58 and 59 before the first pulse */
#define BYTE_SECONDS (10.0 / 9600)

typedef struct {
  avr_t* avr;
  FILE* trace;
  double cycles_per_second; /* true seconds */
  double first_pulse;       /* cycle */
  int seconds;              /* to simulate after the first pulse */
  char status;              /* of the RMC sentences: A, or V for no fix */
  dds_serial dds;
  int loads;
  char said[128];
  size_t said_length;
  avr_uart_t* uart;
  /* The GPS. */
  avr_irq_t* pulse_pin;
  avr_irq_t* receiver;
  int pulse;  /* the next pulse's second from the first */
  int high;
  int sentence; /* the second of the sentences being sent */
  char text[200];
  size_t sent;
} Bench;

static double Seconds(const Bench* bench, avr_cycle_count_t cycle) {
  return ((double)cycle - bench->first_pulse) / bench->cycles_per_second;
}

static avr_cycle_count_t CycleAt(const Bench* bench, double seconds) {
  return (avr_cycle_count_t)llround(bench->first_pulse +
                                    seconds * bench->cycles_per_second);
}

/* ---- The GPS ---- */

static avr_cycle_count_t Pulse(avr_t* avr, avr_cycle_count_t when,
                               void* param) {
  Bench* bench = param;
  (void)avr;
  (void)when;
  bench->high = !bench->high;
  avr_raise_irq(bench->pulse_pin, (uint32_t)bench->high);
  if (bench->high) return CycleAt(bench, bench->pulse + 0.1);
  ++bench->pulse;
  return bench->pulse <= bench->seconds ? CycleAt(bench, bench->pulse) : 0;
}

/* "$" BODY "*" checksum CR LF, added to `text`. */
static void AddSentence(char* text, size_t size, const char* body) {
  unsigned sum = 0;
  const char* p;
  size_t used = strlen(text);
  for (p = body; *p != '\0'; ++p) sum ^= (unsigned char)*p;
  snprintf(text + used, size - used, "$%s*%02X\r\n", body, sum);
}

/* The sentences of second n from the first pulse, 14:00:00 at n = 0. */
static void MakeSentences(Bench* bench, int n) {
  const int clock = 14 * 3600 + n + 86400;
  const int hour = clock / 3600 % 24, minute = clock / 60 % 60,
            second = clock % 60;
  char body[128];
  bench->text[0] = '\0';
  snprintf(body, sizeof body,
           "GNRMC,%02d%02d%02d.00,%c,5152.5000,N,00429.7000,E,0.02,,020127,,,A",
           hour, minute, second, bench->status);
  AddSentence(bench->text, sizeof bench->text, body);
  snprintf(body, sizeof body, "GPZDA,%02d%02d%02d.00,02,01,2027,00,00", hour,
           minute, second);
  AddSentence(bench->text, sizeof bench->text, body);
  bench->sent = 0;
}

/* One byte each 10 bit times; the next second's sentences 100 ms into
 * it. */
static avr_cycle_count_t Transmit(avr_t* avr, avr_cycle_count_t when,
                                  void* param) {
  Bench* bench = param;
  (void)avr;
  (void)when;
  if (bench->text[bench->sent] != '\0') {
    avr_raise_irq(bench->receiver, (uint8_t)bench->text[bench->sent++]);
    return CycleAt(bench, bench->sentence + 0.1 + bench->sent * BYTE_SECONDS);
  }
  ++bench->sentence;
  if (bench->sentence > bench->seconds) return 0;
  MakeSentences(bench, bench->sentence);
  return CycleAt(bench, bench->sentence + 0.1);
}

/* ---- What the firmware does ---- */

static void Comment(Bench* bench, const char* text) {
  fprintf(bench->trace, "# %.7f %s\n", Seconds(bench, bench->avr->cycle),
          text);
}

static void DdsPin(Bench* bench, dds_pin pin, uint32_t value) {
  dds_load load;
  char line[64];
  switch (dds_serial_pin(&bench->dds, pin, (int)value,
                         Seconds(bench, bench->avr->cycle), &load)) {
    case DDS_LOADED:
      dds_trace_write(bench->trace, &load);
      ++bench->loads;
      break;
    case DDS_WAS_RESET:
      Comment(bench, "DDS reset");
      break;
    case DDS_SERIAL_MODE:
      Comment(bench, "DDS in serial mode");
      break;
    case DDS_BAD_UPDATE:
      snprintf(line, sizeof line, "FQ_UD after %u bits: nothing loaded",
               bench->dds.bits_at_update);
      Comment(bench, line);
      break;
    case DDS_NOTHING:
      break;
  }
}

#define PIN_WATCHER(name, pin)                                       \
  static void name(struct avr_irq_t* irq, uint32_t value, void* p) { \
    (void)irq;                                                       \
    DdsPin(p, pin, value);                                           \
  }
PIN_WATCHER(WClk, DDS_W_CLK)
PIN_WATCHER(FqUd, DDS_FQ_UD)
PIN_WATCHER(Data, DDS_DATA)
PIN_WATCHER(Reset, DDS_RESET)

/* What the firmware sends on TX, a comment line for each of its lines. */
static void Said(struct avr_irq_t* irq, uint32_t value, void* param) {
  Bench* bench = param;
  const char c = (char)(value & 0xFF);
  char line[160];
  (void)irq;
  if (c == '\n') {
    bench->said[bench->said_length] = '\0';
    snprintf(line, sizeof line, "sketch: %s", bench->said);
    Comment(bench, line);
    bench->said_length = 0;
  } else if (c != '\r' && bench->said_length + 1 < sizeof bench->said) {
    bench->said[bench->said_length++] =
        (unsigned char)c < 0x20 || c == 0x7F ? '?' : c;
  }
}

/* ---- The controller's UART ---- */

/* simavr's UART '0', found among the controller's parts. */
static avr_uart_t* Uart(avr_t* avr) {
  avr_io_t* io;
  for (io = avr->io_port; io != NULL; io = io->next) {
    if (io->irq_ioctl_get == AVR_IOCTL_UART_GETIRQ('0')) {
      return (avr_uart_t*)io;
    }
  }
  return NULL;
}

/* On the ATmega328P, UDRE0 says the transmit buffer is empty, whether the
 * transmitter is on or not. simavr 1.6 clears it when UCSR0B is written
 * with TXEN0 off, as the Arduino core's init() does, and never sets it
 * again when TXEN0 comes back on: a firmware that waits for it before its
 * first byte then waits for ever. So after each write of UCSR0B: with the
 * transmitter on and nothing left to send, the buffer is empty. */
static void UcsrbWritten(struct avr_irq_t* irq, uint32_t value, void* param) {
  Bench* bench = param;
  avr_uart_t* uart = bench->uart;
  (void)irq;
  (void)value;
  if (avr_regbit_get(bench->avr, uart->txen) && uart->tx_cnt == 0 &&
      !avr_regbit_get(bench->avr, uart->udrc.raised)) {
    avr_raise_interrupt(bench->avr, &uart->udrc);
  }
}

/* ---- The run ---- */

static void Connect(Bench* bench) {
  avr_t* avr = bench->avr;
  avr_irq_notify_t watchers[] = {WClk, FqUd, Data, Reset};
  uint32_t flags = 0;
  int k;
  for (k = 0; k < 4; ++k) {
    avr_irq_register_notify(
        avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), k + 1), watchers[k],
        bench);
  }
  /* What the firmware sends goes to the trace, not to the terminal; and a
   * firmware that polls the port runs on instead of simavr sleeping in
   * real time. */
  avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
  flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
  avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
  bench->uart = Uart(avr);
  if (bench->uart != NULL) {
    avr_irq_register_notify(
        avr_iomem_getirq(avr, bench->uart->r_ucsrb, NULL, AVR_IOMEM_IRQ_ALL),
        UcsrbWritten, bench);
  }
  avr_irq_register_notify(
      avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), Said,
      bench);
  bench->receiver =
      avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
  bench->pulse_pin = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), 0);
  /* The free-run button, not pressed: pin 3 high. */
  avr_raise_irq(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 3), 1);
  avr_cycle_timer_register(avr, CycleAt(bench, 0), Pulse, bench);
  bench->sentence = FIRST_SENTENCE;
  MakeSentences(bench, bench->sentence);
  avr_cycle_timer_register(avr, CycleAt(bench, bench->sentence + 0.1),
                           Transmit, bench);
}

/* simavr sleeps in real time while the controller sleeps; the bench
 * runs as fast as it can. */
static void NoSleep(avr_t* avr, avr_cycle_count_t cycles) {
  (void)avr;
  (void)cycles;
}

/* simavr's errors only, not its report of what it loaded. */
static void Log(avr_t* avr, const int level, const char* format, va_list ap) {
  (void)avr;
  if (level <= LOG_ERROR) vfprintf(stderr, format, ap);
}

static int Usage(void) {
  fprintf(stderr,
          "usage: beacon_sim [--crystal-ppm PPM] [--seconds S] [--no-fix] "
          "PROGRAM.elf TRACE\n");
  return 2;
}

int main(int argc, char** argv) {
  Bench bench;
  double ppm = 0;
  int k = 1, state = cpu_Running;
  elf_firmware_t firmware;
  memset(&bench, 0, sizeof bench);
  memset(&firmware, 0, sizeof firmware);
  bench.seconds = 61;
  bench.status = 'A';
  while (k < argc && strncmp(argv[k], "--", 2) == 0) {
    char* end;
    double value;
    if (strcmp(argv[k], "--no-fix") == 0) {
      bench.status = 'V';
      ++k;
      continue;
    }
    if (k + 1 == argc) return Usage();
    value = strtod(argv[k + 1], &end);
    if (*end != '\0' || end == argv[k + 1]) return Usage();
    if (strcmp(argv[k], "--crystal-ppm") == 0 && fabs(value) <= 10000) {
      ppm = value;
    } else if (strcmp(argv[k], "--seconds") == 0 && value >= 1 &&
               value <= 3600) {
      bench.seconds = (int)value;
    } else {
      return Usage();
    }
    k += 2;
  }
  if (argc - k != 2) return Usage();
  avr_global_logger_set(Log);
  if (elf_read_firmware(argv[k], &firmware) != 0) {
    fprintf(stderr, "beacon_sim: cannot read %s\n", argv[k]);
    return 1;
  }
  bench.avr = avr_make_mcu_by_name("atmega328p");
  if (bench.avr == NULL) return 1;
  avr_init(bench.avr);
  avr_load_firmware(bench.avr, &firmware);
  bench.avr->frequency = (uint32_t)CLOCK_HZ;
  bench.avr->sleep = NoSleep;
  bench.cycles_per_second = CLOCK_HZ * (1 + ppm / 1e6);
  bench.first_pulse = LEAD_SECONDS * bench.cycles_per_second;
  bench.trace = fopen(argv[k + 1], "w");
  if (bench.trace == NULL) {
    perror(argv[k + 1]);
    return 1;
  }
  fprintf(bench.trace,
          "# beacon_sim: %s on an ATmega328P at 16 MHz, crystal %+g ppm\n"
          "# GPS: pulses from 14:00:00 (time 0), sentences from 13:59:58%s\n",
          argv[k], ppm, bench.status == 'V' ? ", no fix" : "");
  Connect(&bench);

  const avr_cycle_count_t end = CycleAt(&bench, bench.seconds);
  while (state != cpu_Done && state != cpu_Crashed && bench.avr->cycle < end) {
    state = avr_run(bench.avr);
  }
  fprintf(bench.trace, "# %.7f end: %d loads\n",
          Seconds(&bench, bench.avr->cycle), bench.loads);
  if (state == cpu_Done || state == cpu_Crashed) {
    fprintf(stderr, "beacon_sim: the firmware %s at %.3f s\n",
            state == cpu_Done ? "stopped (sleeping with interrupts off)"
                              : "crashed",
            Seconds(&bench, bench.avr->cycle));
  }
  avr_terminate(bench.avr);
  if (fclose(bench.trace) != 0) {
    perror(argv[k + 1]);
    return 1;
  }
  return state == cpu_Done || state == cpu_Crashed ? 1 : 0;
}
