# The host core: what every host with a display and a real keyboard shares
# (the screen as pixels, where the picture goes, when to present and what
# changed, the key tables, the pointer), with no device code. Its
# library here and the web page's build (platform/web) both take this list.
set(KVX_HOST_SUPPORT_SOURCES pc_render.cpp pc_view.cpp pc_present.cpp pc_keys.cpp pc_pointer.cpp)
