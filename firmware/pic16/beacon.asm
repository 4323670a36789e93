; SPDX-License-Identifier: GPL-3.0-or-later
;
; A PI4 beacon on a PIC16F628A driving an AD9850 or AD9851 DDS.
;
; Every minute, started by a GPS receiver's one-pulse-per-second output
; and its NMEA time:
;   0 s       the 146 PI4 symbols, 6 a second (24 1/3 s)
;   24.33 s   DDS off
;   25 s      the CW identification, FSK at 12 WPM (a dot 0.1 s): the
;             key-down word in the elements, the key-up word between them
;   then      DDS off for 0.5 s, then the carrier on the reference word
;   59.5 s    DDS off until the next minute
;
; What the beacon sends comes from three include files in the data
; EEPROM, written by the programs and included as they are:
;   PI4SYMBS.INC  talvor's symbols, 37 bytes from EEPROM address 0
;   FREQDATA.INC  corvane --print --format asm: FreqData and the eight
;                 tuning words, four bytes each, most significant first
;   CWIDENT.INC   the CW identification text (a "de" line of characters)
; Change the message or the tones by running talvor or corvane again and
; assembling; the build refuses an include of the wrong size.
;
; Crystal: 4.000 MHz (XT). The instruction cycle is then 1 us, so every
; time the beacon keeps is a whole or a third of a count: a symbol is
; 166666 2/3 us, a CW unit 100000 us, a second 10^6 us. USART at 9600
; baud is 0.16 % off (SPBRG 25, BRGH 1). The GPS pulse re-aligns the
; timing every second, so the crystal's tolerance hardly matters.
;
; The timing: Timer1 counts the 1 us cycles and CCP1 compares against it.
; Each match is a "tick", 1/30 s: the compare register advances 33333,
; 33333, 33334 cycles in turn, so that three ticks are exactly 0.1 s and
; thirty exactly one second. A symbol is five ticks, a CW unit three. The
; GPS pulse (RB0/INT, rising edge) restarts Timer1 and is the second's
; tick 0; when a pulse is missing, the 30th tick begins the second.
;
; The DDS: the word for the next tick is shifted in (40 bits, 0.4 ms)
; right after a tick, and the interrupt of the next tick pulses FQ_UD,
; so every change happens a fixed few microseconds after its tick.
;
; Assemble with gputils: gpasm -I FOLDER beacon.asm, with the include
; files in FOLDER; assemble.sh does that and checks them (see README.md).

        processor p16f628a
        #include <p16f628a.inc>
        errorlevel -302         ; the bank of each register is chosen
        radix   dec

        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _BOREN_ON & _LVP_OFF & _CPD_OFF & _CP_OFF

; ---------------------------------------------------------------------
; The hardware, in one place.

; The DDS's serial interface, on PORTA (RB6 and RB7 stay free for
; in-circuit programming).
#define DDS_W_CLK       PORTA,0         ; data clock, rising edge
#define DDS_FQ_UD       PORTA,1         ; frequency update, rising edge
#define DDS_DATA        PORTA,2         ; serial data (the DDS's D7)
#define DDS_RESET       PORTA,3         ; master reset, high
TRISA_BITS      equ     b'11110000'     ; RA0 to RA3 outputs

; The GPS: 1PPS on RB0/INT, its NMEA output (TXD) on RB1/RX at 9600 baud.
TRISB_BITS      equ     b'11111111'     ; all of PORTB inputs
SPBRG_9600      equ     25              ; 4 MHz / (16 * 26) = 9615 baud

; The DDS's control byte (the bits after the word): 0 for an AD9850, or
; for an AD9851 without its reference multiplier; 0x01 for an AD9851
; with its 6x multiplier (then corvane's Master Reference is 6 times the
; oscillator). Bit 2 powers the DDS down.
DDS_CONTROL     equ     0x00
DDS_POWER_DOWN  equ     0x04

; ---------------------------------------------------------------------
; The minute, in ticks of 1/30 s.

TICKS_PER_SECOND equ    30
SYMBOL_COUNT    equ     146
SYMBOL_TICKS    equ     5               ; 1/6 s
UNIT_TICKS      equ     3               ; 0.1 s, a CW dot at 12 WPM
PAUSE_TICKS     equ     20              ; 24 1/3 s to 25 s
AFTER_CW_TICKS  equ     15              ; 0.5 s
CARRIER_END     equ     1785            ; 59.5 s
TICK_CYCLES     equ     33333           ; and one more every third tick
; The first tick of a second counts from the pulse's interrupt, which
; restarts Timer1 28 cycles after it has pulsed FQ_UD (measured in
; gpsim); so the ticks' FQ_UD comes as long after each tick's time as the
; pulse's does after the pulse, 12 us.
FIRST_TICK      equ     TICK_CYCLES - 30

; The tones' places in corvane's list.
TONE_REFERENCE  equ     4
TONE_KEY_UP     equ     5
TONE_KEY_DOWN   equ     6

; The CW's element and gap lengths in units (PARIS timing).
DOT_UNITS       equ     1
DASH_UNITS      equ     3
LETTER_UNITS    equ     3
WORD_UNITS      equ     7

; ---------------------------------------------------------------------
; RAM. The interrupt's registers are in the 16 bytes that every bank
; shares; the rest is in bank 0.

        cblock  0x70
        w_save, status_save     ; the interrupted context
        flags                   ; see the bits below
        second                  ; of the minute, 0-59; 0xFF while unknown
        tick_in_second          ; 0-29
        thirds                  ; ticks since the pulse, modulo 3
        SharedEnd
        endc

; flags
TICK            equ     0       ; a tick happened (for the main loop)
STARTED         equ     1       ; the tick was the minute's start
LOAD_NEXT       equ     2       ; a word waits in the DDS for the next tick
LOAD_AT_MINUTE  equ     3       ; the first symbol waits for the minute
TIMED           equ     4       ; this second began without its pulse
LOCKED          equ     5       ; a pulse has come since power-up

        cblock  0x20
        minute_tick:2           ; ticks since the minute's start
        phase                   ; what the minute sends now, see below
        left                    ; ticks left of what is being sent
        symbol_index            ; the next symbol, 0-146
        dds_word:4              ; the word to load, least significant first
        dds_control             ; and its control byte
        shift, bit_count, byte_count
        cw_address              ; EEPROM address of the next CW character
        pattern                 ; elements left of the character, see Morse
        gap_owed                ; key-up units before the next element
        cw_sent                 ; nonzero once an element is sent
        cw_in_character         ; nonzero while a character is sent
        temp
        nmea_state              ; the sentence reader, see ReadNmea
        nmea_position, nmea_field, nmea_kind, nmea_sum
        nmea_tens, nmea_units, nmea_status, nmea_check
        Bank0End
        endc

; phase
PHASE_IDLE      equ     0       ; nothing to send
PHASE_ARMED     equ     1       ; the first symbol waits for second 0
PHASE_DATA      equ     2
PHASE_CW        equ     3       ; the pause, then the CW
PHASE_AFTER_CW  equ     4
PHASE_CARRIER   equ     5

; ---------------------------------------------------------------------
; The data EEPROM: the three include files.

; The parts follow each other from address 0. gpasm 1.4 miscounts the
; addresses of labels and of $ in the data EEPROM, so the places are
; constants here, and assemble.sh refuses an include of the wrong size.
SYMBOLS_AT      equ     0               ; 37 bytes, four symbols each
WORDS_AT        equ     37              ; 8 words of 4 bytes
CW_AT           equ     69              ; the text, then a 0

        org     0x2100
        #include "PI4SYMBS.INC"
        #include "FREQDATA.INC"
        #include "CWIDENT.INC"
        de      0                       ; the text's end

; ---------------------------------------------------------------------
; Program memory.

        org     0
        goto    Start

; The interrupt: the GPS pulse and Timer1's ticks. It pulses FQ_UD when a
; word waits for this tick, 12 us after the tick's time or the pulse's
; edge (the minute's first symbol 46 us after the pulse); a tick takes
; about 45 cycles of it, a pulse about 60. Uses W, STATUS and the shared
; RAM. PCLATH needs no saving: the Morse table's computed
; goto sets it, but the 16F628A's 2K words are one page, so no call or
; goto depends on it.
        org     4
        movwf   w_save
        swapf   STATUS,w
        clrf    STATUS                  ; bank 0
        movwf   status_save
        btfsc   INTCON,INTF
        goto    Pulse

; A compare match: the next tick of the second.
        bcf     PIR1,CCP1IF
        btfss   flags,LOAD_NEXT
        goto    TickStrobed
        bsf     DDS_FQ_UD
        bcf     DDS_FQ_UD
        bcf     flags,LOAD_NEXT
TickStrobed
        bsf     flags,TICK
        bcf     flags,TIMED
        call    NextCompare
        incf    tick_in_second,f
        movlw   TICKS_PER_SECOND
        subwf   tick_in_second,w
        btfss   STATUS,Z
        goto    IsrEnd
        ; The 30th tick: the pulse is late or lost. Once the GPS has been
        ; heard, the timer goes on counting the seconds.
        clrf    tick_in_second
        btfss   flags,LOCKED
        goto    IsrEnd
        bsf     flags,TIMED
        call    NextSecond
        goto    IsrEnd

; The GPS pulse: tick 0 of a second, and the start of the minute when it
; is second 0 and the first symbol waits.
Pulse
        btfsc   flags,TIMED             ; the timer began this second a
        goto    PulseRestart            ; moment ago: re-aligned only
        btfss   flags,LOAD_NEXT
        goto    PulseStrobed
        bsf     DDS_FQ_UD
        bcf     DDS_FQ_UD
        bcf     flags,LOAD_NEXT
PulseStrobed
        bsf     flags,TICK
        call    NextSecond
PulseRestart
        bcf     T1CON,TMR1ON            ; Timer1 counts from this pulse
        clrf    TMR1L
        clrf    TMR1H
        bsf     T1CON,TMR1ON
        movlw   HIGH FIRST_TICK
        movwf   CCPR1H
        movlw   LOW FIRST_TICK
        movwf   CCPR1L
        bcf     PIR1,CCP1IF
        bcf     INTCON,INTF
        clrf    thirds
PulseMinute
        clrf    tick_in_second
        bcf     flags,TIMED
        bsf     flags,LOCKED
        movf    second,f
        btfss   STATUS,Z
        goto    IsrEnd
        btfss   flags,LOAD_AT_MINUTE
        goto    IsrEnd
        bsf     DDS_FQ_UD               ; second 0: the minute starts
        bcf     DDS_FQ_UD
        bcf     flags,LOAD_AT_MINUTE
        bsf     flags,STARTED
        bsf     flags,TICK

IsrEnd
        swapf   status_save,w
        movwf   STATUS
        swapf   w_save,f
        swapf   w_save,w
        retfie

; NextCompare: moves the compare register on to the next tick, 33333
; cycles, or 33334 when the tick after next is a multiple of three since
; the pulse. Writes the high byte first, so that the half-written value
; lies far ahead of Timer1. 14 cycles.
NextCompare
        incf    thirds,f
        movlw   3
        subwf   thirds,w
        btfsc   STATUS,Z
        clrf    thirds
        movlw   HIGH TICK_CYCLES
        addwf   CCPR1H,f
        movlw   LOW TICK_CYCLES
        btfsc   thirds,1                ; thirds = 2: one cycle more
        movlw   LOW TICK_CYCLES + 1
        addwf   CCPR1L,f
        btfsc   STATUS,C
        incf    CCPR1H,f
        return

; NextSecond: counts the second of the minute on, when it is known.
NextSecond
        clrf    tick_in_second
        incf    second,w
        btfsc   STATUS,Z                ; 0xFF: not known yet
        return
        movwf   second
        movlw   60
        subwf   second,w
        btfsc   STATUS,Z
        clrf    second
        return

; ---------------------------------------------------------------------
; Start: the ports, the USART, Timer1 and CCP1, the DDS; then the main
; loop.

Start
        clrf    PORTA
        clrf    PORTB
        movlw   0x07
        movwf   CMCON                   ; comparators off: RA0-RA3 digital
        bsf     STATUS,RP0
        movlw   TRISA_BITS
        movwf   TRISA
        movlw   TRISB_BITS
        movwf   TRISB
        movlw   b'01000000'             ; pull-ups on, INT on a rising edge
        movwf   OPTION_REG
        movlw   SPBRG_9600
        movwf   SPBRG
        movlw   1<<BRGH                 ; asynchronous, high speed, no TX
        movwf   TXSTA
        bsf     PIE1,CCP1IE
        bcf     STATUS,RP0

        movlw   0x20                    ; clear the RAM
        movwf   FSR
ClearRam
        clrf    INDF
        incf    FSR,f
        btfss   FSR,7                   ; up to 0x7F
        goto    ClearRam
        movlw   0xFF
        movwf   second                  ; not known yet

        movlw   (1<<SPEN)|(1<<CREN)     ; USART receiving
        movwf   RCSTA
        movlw   b'00001010'             ; compare: interrupt only
        movwf   CCP1CON
        movlw   b'00000001'             ; Timer1 on, Fosc/4, 1:1
        movwf   T1CON
        call    DdsStart
        movlw   (1<<GIE)|(1<<PEIE)|(1<<INTE)
        movwf   INTCON

; The main loop: each tick, make ready what the next tick sends; in
; between, read the GPS's sentences and arm the minute in second 59.
MainLoop
        btfsc   PIR1,RCIF
        call    ReadNmea
        btfsc   flags,TICK
        call    TickStep
        call    ArmMinute
        goto    MainLoop

; ---------------------------------------------------------------------
; The minute's sequence.

; ArmMinute: in second 59, with nothing else waiting in the DDS, shifts
; in the first symbol for the pulse of second 0.
ArmMinute
        movf    phase,w                 ; only when idle
        btfss   STATUS,Z
        return
        btfsc   flags,LOAD_NEXT
        return
        movlw   59
        subwf   second,w
        btfss   STATUS,Z
        return
        movlw   PHASE_ARMED
        movwf   phase
        movlw   SYMBOL_TICKS
        movwf   left
        clrf    symbol_index
        goto    LoadSymbol

; TickStep: one tick has begun; makes ready what the next one sends.
; With a load (four EEPROM reads and the shift) about 0.5 ms, well inside
; the 2 ms the USART's two-character buffer holds at 9600 baud.
TickStep
        bcf     flags,TICK
        incf    minute_tick,f
        btfsc   STATUS,Z
        incf    minute_tick+1,f
        btfss   flags,STARTED
        goto    TickStepPhase
        bcf     flags,STARTED
        clrf    minute_tick
        clrf    minute_tick+1
        movlw   PHASE_DATA
        movwf   phase
TickStepPhase
        movf    phase,w
        btfsc   STATUS,Z
        return                          ; idle
        xorlw   PHASE_ARMED
        btfsc   STATUS,Z
        return                          ; waiting for the minute
        ; The carrier, and the CW if it is that long, end at 59.5 s.
        movf    minute_tick+1,w
        xorlw   HIGH (CARRIER_END - 1)
        btfss   STATUS,Z
        goto    TickStepCount
        movf    minute_tick,w
        xorlw   LOW (CARRIER_END - 1)
        btfss   STATUS,Z
        goto    TickStepCount
        clrf    phase
        goto    LoadOff
TickStepCount
        movf    phase,w
        xorlw   PHASE_CARRIER
        btfsc   STATUS,Z
        return                          ; on to 59.5 s
        decfsz  left,f
        return
        movf    phase,w                 ; what comes next
        xorlw   PHASE_DATA
        btfsc   STATUS,Z
        goto    NextSymbol
        movf    phase,w
        xorlw   PHASE_CW
        btfsc   STATUS,Z
        goto    NextCw
        ; after the CW's pause: the carrier
        movlw   PHASE_CARRIER
        movwf   phase
        movlw   TONE_REFERENCE
        goto    LoadTone

; NextSymbol: the next of the 146 symbols, then the pause before the CW.
NextSymbol
        movlw   SYMBOL_TICKS
        movwf   left
        movlw   SYMBOL_COUNT
        subwf   symbol_index,w
        btfss   STATUS,C
        goto    LoadSymbol
        movlw   PAUSE_TICKS
        movwf   left
        movlw   PHASE_CW
        movwf   phase
        movlw   CW_AT
        movwf   cw_address
        clrf    pattern
        clrf    gap_owed
        clrf    cw_sent
        clrf    cw_in_character
        goto    LoadOff

; NextCw: the next element or gap of the CW, as the key-down or key-up
; word for its length; after the text, the 0.5 s pause. A space makes a
; word gap between characters; a character without Morse is left out.
NextCw
        movf    pattern,w               ; elements left in the character?
        andlw   b'11111110'
        btfss   STATUS,Z
        goto    NextCwElement
        movf    cw_in_character,w       ; after a character at least a
        btfsc   STATUS,Z                ; letter gap
        goto    NextCwFetch
        clrf    cw_in_character
        movlw   LETTER_UNITS
        subwf   gap_owed,w
        movlw   LETTER_UNITS
        btfss   STATUS,C
        movwf   gap_owed
NextCwFetch
        movf    cw_address,w
        call    ReadEeprom
        movwf   temp
        incf    cw_address,f
        movf    temp,w
        btfsc   STATUS,Z
        goto    NextCwEnd
        xorlw   ' '
        btfss   STATUS,Z
        goto    NextCwCharacter
        movf    cw_sent,w               ; a space: a word gap, once
        btfsc   STATUS,Z                ; something was sent
        goto    NextCw
        movlw   WORD_UNITS
        movwf   gap_owed
        goto    NextCw
NextCwCharacter
        movf    temp,w
        call    Morse
        movwf   pattern
        movlw   1
        movwf   cw_in_character
        goto    NextCw
NextCwElement
        movf    gap_owed,w
        btfsc   STATUS,Z
        goto    NextCwKeyDown
        call    UnitsToTicks            ; key up for the gap
        clrf    gap_owed
        movlw   TONE_KEY_UP
        goto    LoadTone
NextCwKeyDown
        bcf     STATUS,C
        rrf     pattern,f               ; the next element: 0 dot, 1 dash
        movlw   DOT_UNITS
        btfsc   STATUS,C
        movlw   DASH_UNITS
        call    UnitsToTicks
        movlw   1
        movwf   gap_owed
        movwf   cw_sent
        movlw   TONE_KEY_DOWN
        goto    LoadTone
NextCwEnd
        movlw   AFTER_CW_TICKS
        movwf   left
        movlw   PHASE_AFTER_CW
        movwf   phase
        goto    LoadOff

; UnitsToTicks: left = W CW units in ticks (3 each).
UnitsToTicks
        movwf   left
        addwf   left,f
        addwf   left,f
        return

; ---------------------------------------------------------------------
; The DDS.

; LoadSymbol: shifts in the tone of symbol symbol_index and counts it.
; A byte holds four symbols, the first in bits 7-6.
LoadSymbol
        bcf     STATUS,C
        rrf     symbol_index,w
        movwf   temp
        bcf     STATUS,C
        rrf     temp,w                  ; the byte: symbol_index / 4
        addlw   SYMBOLS_AT
        call    ReadEeprom
        movwf   temp
        movf    symbol_index,w          ; 3 - symbol_index % 4 pairs of
        xorlw   0xFF                    ; bits to move it down
        andlw   3
        movwf   bit_count
        incf    symbol_index,f
LoadSymbolShift
        movf    bit_count,f
        btfsc   STATUS,Z
        goto    LoadSymbolTone
        rrf     temp,f
        rrf     temp,f
        decf    bit_count,f
        goto    LoadSymbolShift
LoadSymbolTone
        movf    temp,w
        andlw   3
        ; on to LoadTone

; LoadTone: shifts in tone W's tuning word (its four bytes in the EEPROM,
; most significant first) and asks for it at the next tick.
LoadTone
        movwf   temp
        addwf   temp,f                  ; 2 * tone
        addwf   temp,f                  ; 3 * tone
        addwf   temp,w                  ; 4 * tone
        addlw   WORDS_AT
        movwf   temp                    ; the word's first byte
        movlw   dds_word+3
        movwf   FSR
LoadToneByte
        movf    temp,w
        call    ReadEeprom
        movwf   INDF
        incf    temp,f
        decf    FSR,f
        movlw   dds_word-1
        xorwf   FSR,w
        btfss   STATUS,Z
        goto    LoadToneByte
        movlw   DDS_CONTROL
        goto    LoadWord

; LoadOff: shifts in the power-down for the next tick.
LoadOff
        clrf    dds_word
        clrf    dds_word+1
        clrf    dds_word+2
        clrf    dds_word+3
        movlw   DDS_CONTROL | DDS_POWER_DOWN
        ; on to LoadWord

; LoadWord: shifts in dds_word and control byte W, to be loaded at the
; next tick, or when armed at the minute's start.
LoadWord
        movwf   dds_control
        call    DdsShift
        movf    phase,w
        xorlw   PHASE_ARMED
        btfsc   STATUS,Z
        goto    LoadWordArmed
        bsf     flags,LOAD_NEXT
        return
LoadWordArmed
        bsf     flags,LOAD_AT_MINUTE
        return

; DdsShift: the 40 bits of dds_word and dds_control into the DDS, the
; word's least significant bit first, on W_CLK's rising edges; FQ_UD is
; left for the interrupt. Uses FSR; 9 cycles a bit, 400 in all (gpsim:
; 379 from the first rising edge of W_CLK to the 40th).
DdsShift
        movlw   dds_word
        movwf   FSR
        movlw   5
        movwf   byte_count
DdsShiftByte
        movf    INDF,w
        movwf   shift
        movlw   8
        movwf   bit_count
DdsShiftBit
        bcf     DDS_DATA
        rrf     shift,f
        btfsc   STATUS,C
        bsf     DDS_DATA
        bsf     DDS_W_CLK
        bcf     DDS_W_CLK
        decfsz  bit_count,f
        goto    DdsShiftBit
        incf    FSR,f
        decfsz  byte_count,f
        goto    DdsShiftByte
        return

; DdsStart: resets the DDS, puts it in serial mode (W_CLK then FQ_UD,
; with D0 and D1 wired high and D2 low, as the modules are) and powers it
; down until the first minute.
DdsStart
        bsf     DDS_RESET
        nop
        bcf     DDS_RESET
        bsf     DDS_W_CLK
        bcf     DDS_W_CLK
        bsf     DDS_FQ_UD
        bcf     DDS_FQ_UD
        call    LoadOff
        bsf     DDS_FQ_UD
        bcf     DDS_FQ_UD
        bcf     flags,LOAD_NEXT
        return

; ReadEeprom: W = the data EEPROM's byte at address W. Back in bank 0.
ReadEeprom
        bsf     STATUS,RP0
        movwf   EEADR
        bsf     EECON1,RD
        movf    EEDATA,w
        bcf     STATUS,RP0
        return

; ---------------------------------------------------------------------
; The GPS's NMEA sentences.

; ReadNmea: takes one received character, in under 60 cycles. A sentence $xxRMC or $xxZDA
; whose checksum is right, and for RMC whose status is A (valid), gives
; the time of the pulse before it: its seconds become the second of the
; minute. Other sentences and broken ones change nothing.
;   nmea_state 0: waiting for '$'; 1: in the sentence; 2, 3: the two
;   checksum digits after '*'.
ReadNmea
        btfsc   RCSTA,OERR              ; an overrun stops the receiver:
        goto    NmeaOverrun             ; restart it
        movf    RCREG,w
        movwf   temp
        xorlw   '$'
        btfsc   STATUS,Z
        goto    NmeaBegin
        movf    nmea_state,w
        btfsc   STATUS,Z
        return
        xorlw   1
        btfss   STATUS,Z
        goto    NmeaCheckDigit
        movf    temp,w
        xorlw   '*'
        btfsc   STATUS,Z
        goto    NmeaStar
        movf    temp,w
        xorwf   nmea_sum,f
        xorlw   ','
        btfsc   STATUS,Z
        goto    NmeaComma
        movf    nmea_field,w
        btfsc   STATUS,Z
        goto    NmeaHeader
        xorlw   1
        btfsc   STATUS,Z
        goto    NmeaTime
        xorlw   1 ^ 2
        btfss   STATUS,Z
        return
        movf    temp,w                  ; field 2: RMC's status
        xorlw   'A'
        btfsc   STATUS,Z
        bsf     nmea_status,0
        return

NmeaOverrun
        bcf     RCSTA,CREN
        bsf     RCSTA,CREN
        clrf    nmea_state
        return

NmeaBegin
        movlw   1
        movwf   nmea_state
        clrf    nmea_position
        clrf    nmea_field
        clrf    nmea_kind
        clrf    nmea_sum
        clrf    nmea_status
        movlw   0xFF
        movwf   nmea_tens               ; no time read
        return

NmeaComma
        movf    nmea_field,f            ; the address has five letters
        btfss   STATUS,Z
        goto    NmeaNextField
        movlw   5
        xorwf   nmea_position,w
        btfss   STATUS,Z
        clrf    nmea_kind
NmeaNextField
        incf    nmea_field,f
        clrf    nmea_position
        return

; The address field: two letters of the talker, then RMC or ZDA.
NmeaHeader
        incf    nmea_position,f
        movlw   3
        subwf   nmea_position,w
        btfss   STATUS,C
        return                          ; letters 1 and 2: the talker
        btfss   STATUS,Z
        goto    NmeaHeaderLetter
        movf    temp,w                  ; the third letter tells which:
        xorlw   'R'                     ; R for RMC, Z for ZDA
        btfsc   STATUS,Z
        bsf     nmea_kind,0
        movf    temp,w
        xorlw   'Z'
        btfsc   STATUS,Z
        bsf     nmea_kind,1
        return
NmeaHeaderLetter
        call    HeaderLetter
        xorwf   temp,w
        btfss   STATUS,Z
        clrf    nmea_kind               ; not a sentence with the time
        return

; HeaderLetter: W = the letter expected at nmea_position (4 or 5) of the
; address for the kind seen; for any other position or kind 0.
HeaderLetter
        movlw   4
        xorwf   nmea_position,w
        btfsc   STATUS,Z
        goto    HeaderLetter4
        movlw   5
        xorwf   nmea_position,w
        btfss   STATUS,Z
        retlw   0
        btfsc   nmea_kind,0
        retlw   'C'
        btfsc   nmea_kind,1
        retlw   'A'
        retlw   0
HeaderLetter4
        btfsc   nmea_kind,0
        retlw   'M'
        btfsc   nmea_kind,1
        retlw   'D'
        retlw   0

; The time field hhmmss: keep the two digits of the seconds.
NmeaTime
        incf    nmea_position,f
        movlw   '0'
        subwf   temp,w                  ; W = the digit's value
        movwf   nmea_check
        movlw   5
        xorwf   nmea_position,w
        btfsc   STATUS,Z
        goto    NmeaTens
        movlw   6
        xorwf   nmea_position,w
        btfss   STATUS,Z
        return
        movf    nmea_check,w
        movwf   nmea_units
        return
NmeaTens
        movf    nmea_check,w
        movwf   nmea_tens
        return

NmeaStar
        movlw   2
        movwf   nmea_state
        return

; The checksum's two hexadecimal digits, then the sentence's verdict.
NmeaCheckDigit
        movf    temp,w
        call    HexValue
        movwf   nmea_check
        btfsc   nmea_check,7            ; not a hexadecimal digit
        goto    NmeaReject
        btfsc   nmea_state,0            ; state 3: the low digit
        goto    NmeaLowDigit
        swapf   nmea_check,w            ; state 2: the high digit
        xorwf   nmea_sum,f              ; sum ^ digit * 16
        incf    nmea_state,f
        return
NmeaLowDigit
        movf    nmea_check,w
        xorwf   nmea_sum,f              ; 0 when the checksum is right
        clrf    nmea_state
        movf    nmea_sum,f
        btfss   STATUS,Z
        return
        btfsc   nmea_kind,1             ; ZDA has no status
        bsf     nmea_status,0
        movf    nmea_kind,f
        btfsc   STATUS,Z
        return
        btfss   nmea_status,0
        return
        movf    nmea_tens,w             ; seconds 00 to 59
        sublw   5
        btfss   STATUS,C
        return
        movf    nmea_units,w
        sublw   9
        btfss   STATUS,C
        return
        movf    nmea_tens,w             ; second = tens * 10 + units
        movwf   temp
        bcf     STATUS,C
        rlf     temp,f                  ; 2 * tens
        rlf     temp,w                  ; 4 * tens
        addwf   nmea_tens,w             ; 5 * tens
        movwf   temp
        addwf   temp,w                  ; 10 * tens
        addwf   nmea_units,w
        movwf   second
        return
NmeaReject
        clrf    nmea_state
        return

; HexValue: W = the value of the hexadecimal digit W ('0'-'9', 'A'-'F'),
; or 0xFF for any other character.
HexValue
        addlw   -'0'
        movwf   nmea_check
        sublw   9
        btfsc   STATUS,C
        goto    HexDigit
        movlw   'A' - '0'
        subwf   nmea_check,f
        movf    nmea_check,w
        sublw   5
        btfss   STATUS,C
        retlw   0xFF
        movlw   10
        addwf   nmea_check,w
        return
HexDigit
        movf    nmea_check,w
        return

; ---------------------------------------------------------------------
; Morse: W = the elements of character W, the first in bit 0 (0 a dot,
; 1 a dash), above the last a 1 that marks the end; 0 for a character
; without Morse. Lower-case letters are sent as capitals. The table
; stays within one 256-word block for its computed goto.

Morse
        movwf   temp
        sublw   'z'
        btfss   STATUS,C                ; beyond 'z'
        retlw   0
        movf    temp,w
        sublw   'a' - 1                 ; carry clear: 'a' to 'z'
        movlw   'a' - 'A'
        btfss   STATUS,C
        subwf   temp,f
        movlw   '!'                     ; the table runs from '!' to 'Z'
        subwf   temp,f
        btfss   STATUS,C
        retlw   0
        movlw   'Z' - '!' + 1
        subwf   temp,w
        btfsc   STATUS,C
        retlw   0
        movlw   HIGH MorseTable
        movwf   PCLATH
        movf    temp,w
        addlw   LOW MorseTable
        movwf   PCL                     ; to the table's entry

        org     0x700
MorseTable
        retlw   b'01110101'     ; !  -.-.--
        retlw   b'01010010'     ; "  .-..-.
        retlw   0               ; #  (none)
        retlw   0               ; $  (none)
        retlw   0               ; %  (none)
        retlw   b'00100010'     ; &  .-...
        retlw   b'01011110'     ; '  .----.
        retlw   b'00101101'     ; (  -.--.
        retlw   b'01101101'     ; )  -.--.-
        retlw   0               ; *  (none)
        retlw   b'00101010'     ; +  .-.-.
        retlw   b'01110011'     ; ,  --..--
        retlw   b'01100001'     ; -  -....-
        retlw   b'01101010'     ; .  .-.-.-
        retlw   b'00101001'     ; /  -..-.
        retlw   b'00111111'     ; 0  -----
        retlw   b'00111110'     ; 1  .----
        retlw   b'00111100'     ; 2  ..---
        retlw   b'00111000'     ; 3  ...--
        retlw   b'00110000'     ; 4  ....-
        retlw   b'00100000'     ; 5  .....
        retlw   b'00100001'     ; 6  -....
        retlw   b'00100011'     ; 7  --...
        retlw   b'00100111'     ; 8  ---..
        retlw   b'00101111'     ; 9  ----.
        retlw   b'01000111'     ; :  ---...
        retlw   b'01010101'     ; ;  -.-.-.
        retlw   0               ; <  (none)
        retlw   b'00110001'     ; =  -...-
        retlw   0               ; >  (none)
        retlw   b'01001100'     ; ?  ..--..
        retlw   b'01010110'     ; @  .--.-.
        retlw   b'00000110'     ; A  .-
        retlw   b'00010001'     ; B  -...
        retlw   b'00010101'     ; C  -.-.
        retlw   b'00001001'     ; D  -..
        retlw   b'00000010'     ; E  .
        retlw   b'00010100'     ; F  ..-.
        retlw   b'00001011'     ; G  --.
        retlw   b'00010000'     ; H  ....
        retlw   b'00000100'     ; I  ..
        retlw   b'00011110'     ; J  .---
        retlw   b'00001101'     ; K  -.-
        retlw   b'00010010'     ; L  .-..
        retlw   b'00000111'     ; M  --
        retlw   b'00000101'     ; N  -.
        retlw   b'00001111'     ; O  ---
        retlw   b'00010110'     ; P  .--.
        retlw   b'00011011'     ; Q  --.-
        retlw   b'00001010'     ; R  .-.
        retlw   b'00001000'     ; S  ...
        retlw   b'00000011'     ; T  -
        retlw   b'00001100'     ; U  ..-
        retlw   b'00011000'     ; V  ...-
        retlw   b'00001110'     ; W  .--
        retlw   b'00011001'     ; X  -..-
        retlw   b'00011101'     ; Y  -.--
        retlw   b'00010011'     ; Z  --..
MorseTableEnd
        if HIGH MorseTable != HIGH (MorseTableEnd - 1)
        error "the Morse table crosses a 256-word block"
        endif

        end
