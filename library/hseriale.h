#pragma once
// The PC's serial hardware as the driver programs it: the 8250 UART's register offsets and
// bits, the two ports' base addresses and interrupt vectors, and the 8259's ports and bits.
#include <cstdint>

// Base addresses of the first and the second serial port.
constexpr std::uint16_t COM1_BASE = 0x3F8;
constexpr std::uint16_t COM2_BASE = 0x2F8;

// Interrupt vectors of the two ports: IRQ 4 for the first, IRQ 3 for the second.
constexpr int COM1_VETTORE = 0x0C;
constexpr int COM2_VETTORE = 0x0B;

// UART register offsets from the base address.
constexpr std::uint16_t UART_RBR = 0;  // receive buffer (read)
constexpr std::uint16_t UART_THR = 0;  // transmit holding register (write)
constexpr std::uint16_t UART_DLL = 0;  // divisor latch, low byte (with DLAB)
constexpr std::uint16_t UART_IER = 1;  // interrupt enable
constexpr std::uint16_t UART_DLM = 1;  // divisor latch, high byte (with DLAB)
constexpr std::uint16_t UART_IIR = 2;  // interrupt identification (read)
constexpr std::uint16_t UART_LCR = 3;  // line control
constexpr std::uint16_t UART_MCR = 4;  // modem control
constexpr std::uint16_t UART_LSR = 5;  // line status

// IER bits.
constexpr std::uint8_t IER_DATI_RICEVUTI = 0x01;  // received-data interrupt
constexpr std::uint8_t IER_TRASM_VUOTO = 0x02;    // transmitter-empty interrupt
constexpr std::uint8_t IER_NESSUNO = 0x00;

// LCR bits.
constexpr std::uint8_t LCR_LUNGHEZZA = 0x03;  // data length minus 5
constexpr std::uint8_t LCR_DLAB = 0x80;       // divisor latch access
constexpr std::uint8_t LCR_8N1 = 0x03;        // 8 data bits, no parity, 1 stop bit

// MCR bits.
constexpr std::uint8_t MCR_DTR = 0x01;
constexpr std::uint8_t MCR_RTS = 0x02;
constexpr std::uint8_t MCR_OUT1 = 0x04;
constexpr std::uint8_t MCR_OUT2 = 0x08;  // gates the UART's IRQ line to the 8259

// LSR bits.
constexpr std::uint8_t LSR_DATO_PRONTO = 0x01;  // data ready
constexpr std::uint8_t LSR_OVERRUN = 0x02;
constexpr std::uint8_t LSR_FRAMING = 0x08;
constexpr std::uint8_t LSR_THR_VUOTO = 0x20;  // transmitter holding register empty

// The 8259 interrupt controller.
constexpr std::uint16_t PIC_COMANDO = 0x20;   // command register
constexpr std::uint16_t PIC_MASCHERA = 0x21;  // interrupt mask register
constexpr std::uint8_t PIC_EOI = 0x20;        // non-specific end of interrupt
constexpr std::uint8_t PIC_MASCHERA_IRQ3 = 0x08;
constexpr std::uint8_t PIC_MASCHERA_IRQ4 = 0x10;

// Divisor of the UART's 115200-baud clock for each supported rate.
constexpr std::uint8_t DIVISORE_1200 = 96;
constexpr std::uint8_t DIVISORE_2400 = 48;
constexpr std::uint8_t DIVISORE_4800 = 24;
constexpr std::uint8_t DIVISORE_9600 = 12;
