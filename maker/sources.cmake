# The editor's sources: its library here and the web page's build
# (platform/web) both take this list.
set(KVX_MAKER_SOURCES
  kvxmaker_main.cpp editor_prompts.cpp editor_work.cpp draw_screen.cpp
  get_task.cpp editor_commands.cpp editor_characters.cpp editor_default_font.cpp
  editor_palette_commands.cpp dialog_file.cpp dialog_new_font.cpp
  dialog_import.cpp dialog_font_test.cpp text_screens.cpp editor_undo.cpp
  editor_stroke.cpp editor_glyph_tools.cpp editor_char_map.cpp
  editor_sheet_import.cpp editor_status.cpp
  editor_autosave.cpp editor_recovery_offer.cpp editor_status_panel.cpp
  editor_shape_tools.cpp editor_drawing_view.cpp editor_font_shape.cpp editor_guides.cpp
  editor_scaled_import.cpp)
