#pragma once
// The PC speaker: a tone at `frequency` Hz from sound() until nosound().
void sound(unsigned frequency);
void nosound();
