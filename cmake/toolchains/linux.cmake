# Another Linux architecture from Debian, over its multiarch libraries. The preset gives
# CMAKE_SYSTEM_PROCESSOR and the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu-g++)
string(REPLACE i686 i386 multiarch ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(ZLIB_LIBRARY /usr/lib/${multiarch}/libz.so)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_SYSTEM_PROCESSOR)
