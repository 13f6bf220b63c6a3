#pragma once
// Every module of the configurator that owns global state has one routine that puts it
// back to what a freshly started program holds; this runs them all. A new module adds its
// routine to the list in azzeramento.cpp.

void AzzeraConfiguratore();
