#pragma once
// The PC's I/O ports, the interrupt flag and the interrupt vectors, as the serial driver
// uses them.
#include <cstdint>

std::uint8_t inportb(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);

// One interrupt flag for the whole program: disable() holds it, enable() releases it.
// Interrupt handlers run with it held. Not nested, as on the processor.
void disable();
void enable();

using InterruptHandler = void (*)();
void setvect(int vector, InterruptHandler handler);
InterruptHandler getvect(int vector);
