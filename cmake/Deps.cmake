# Every third-party library comes from Debian's -dev packages; scripts/deps
# installs them. Targets are named kwo::<lib> so folders link by intent.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(kwo_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})
  add_library(kwo::${name} ALIAS PkgConfig::${name})
endfunction()

kwo_pkg(openssl openssl)
kwo_pkg(sodium libsodium)
kwo_pkg(zlib zlib)
kwo_pkg(pcre2 libpcre2-8)
kwo_pkg(sqlite sqlite3)
kwo_pkg(icu "icu-uc;icu-i18n")
kwo_pkg(zxing zxing)
kwo_pkg(sdl2 sdl2)
kwo_pkg(sdl2_ttf SDL2_ttf)
kwo_pkg(sdl2_image SDL2_image)
kwo_pkg(sdl2_mixer SDL2_mixer)
kwo_pkg(v4l2 libv4l2)
kwo_pkg(avformat libavformat)
kwo_pkg(avcodec libavcodec)
kwo_pkg(swscale libswscale)
kwo_pkg(avutil libavutil)
kwo_pkg(sdbus sdbus-c++)
find_package(nlohmann_json 3 REQUIRED)

if(KWO_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KWO_BENCH)
  find_package(benchmark REQUIRED)
endif()
# A second QR decoder, for tests and benchmarks only: our reader is
# measured against it, the app never links it.
if(KWO_TESTS)
  # The sound tests encode their own OGG file.
  kwo_pkg(vorbisenc "vorbisenc;vorbis;ogg")
endif()
if(KWO_TESTS OR KWO_BENCH)
  kwo_pkg(zbar zbar)
endif()
