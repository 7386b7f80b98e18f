# The machine's sources: its library here and the web page's build
# (platform/web) both take this list.
set(KVX_PLATFORM_SOURCES
  pc_video.cpp pc_dac.cpp pc_rom_font.cpp pc_keyboard.cpp pc_mouse.cpp
  pc_console.cpp pc_memory.cpp pc_host.cpp pc_files.cpp pc_session.cpp pc_data.cpp
  pc_status.cpp pc_clock.cpp pc_settings.cpp)
