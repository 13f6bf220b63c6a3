# Build settings of the configurator, fixed into every build made from this tree.
set(ZEL_RIDOTTO 1 CACHE STRING "1: reduced main menu (three items); 0: full main menu with the software configuration")
set(ZEL_CON_DIRECTORY 0 CACHE STRING "1: the file browser also lists subdirectories")
set(ZEL_CLIENTE 0x5A CACHE STRING "customer code of this build (one byte, decimal or 0x hex)")
set(ZEL_CLIENTE_UNIVERSALE 0xE7 CACHE STRING "universal customer code accepted by every build (one byte)")
set(ZEL_PASSWORD "ZEL2024" CACHE STRING "software-configuration password (seven characters); only its salted hash is built in")
