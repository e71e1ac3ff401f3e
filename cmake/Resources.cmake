# The factory presets and logos are compiled into the plug-in, so it needs no
# installed data. The order below is the order the preset library walks them
# in (logos first, then the presets), so it is kept explicit.

set(TARQUELL_LOGO_NAMES
    tarquell_logo_light
    tarquell_logo_dark
    tarquell_logo_neutral
    tarquell_logo_neutral_dark
    tarquell_advanced_light
    tarquell_advanced_dark)

set(TARQUELL_FACTORY_PRESET_NAMES
    "Init"
    "abduction"
    "Aggrotuff"
    "alien perc"
    "Anvil"
    "babylon"
    "barf growl"
    "beefy snare"
    "bloop"
    "Brainperc"
    "bubble puncher"
    "Bubbler Bump"
    "Bulldog"
    "datacenter"
    "depreco square"
    "digital dreamland"
    "Droid"
    "dystopia"
    "flex latex"
    "floating tinitus"
    "formanty reese"
    "harsh gurgle"
    "How Minus"
    "Inharmolead"
    "Intermod"
    "malaise"
    "multiply"
    "og dubstep wobble"
    "og grime wob"
    "Psyop"
    "rave stabby"
    "Rizzler"
    "screamy snap"
    "send help"
    "sine alternator"
    "slavic"
    "soft glass"
    "sophism"
    "Stack Me"
    "Stomper"
    "telekom"
    "Thinkpad"
    "twangy"
    "wasteland"
    "yeay shot"
    "Zoning Out"
    "808 Distorted"
    "Alarm Kick"
    "Alarma"
    "Alien Farm"
    "Aquakick"
    "Balise"
    "Base Kick 2"
    "Base Kick"
    "Bass Nectar"
    "Bassissm"
    "Bit Snap"
    "Bubble Pop"
    "Cave Kick"
    "Choir"
    "Clap Move"
    "Click Dust"
    "Click Me"
    "Coos"
    "Crackle"
    "Crispy Alien"
    "Crispy"
    "Crystal"
    "Cute Voice"
    "Debris"
    "Deeper"
    "Digi Bell"
    "Digi Rim"
    "Disaster"
    "Donkish"
    "Drama"
    "Drifter"
    "Dystopian Stab"
    "Electric Cicada"
    "Emopluck"
    "Ethereal Pad"
    "FM Kick"
    "Floppy"
    "Gargle"
    "Glass Pluck"
    "Glide Kick"
    "Glitch Perc"
    "Glitch Pop"
    "Glitchorama"
    "Grit"
    "Grotesque"
    "Hard Kick"
    "Harder Kick"
    "Harsh"
    "Hazard"
    "Hex Drum"
    "Hyperkey 2"
    "Hyperkey"
    "Interference Blast"
    "Kick Body"
    "Kick Stubborn"
    "Laser Pluck"
    "Lento Reverse"
    "Lethal Noise"
    "Metal Slap"
    "Micro Blip"
    "Moisture"
    "Morning Jogger"
    "Mover Groover"
    "Mythologics 64"
    "Neo"
    "No Access"
    "Nonchalant"
    "Nuclear Trick"
    "Overdoser"
    "Pew Pew"
    "Psy Bass 2"
    "Psy Bass 3"
    "Psy Bass"
    "Psy Sweep"
    "Psycopter"
    "Retrology"
    "Reverse Rubber"
    "Riser Complainer"
    "Riser Engine"
    "Riser Illness"
    "Saturn"
    "Score"
    "Shimmer"
    "Sight Fight"
    "Sirens"
    "Slammer"
    "Slap Clap"
    "Snare Laser"
    "Snare Slap"
    "Snob Squelch"
    "Sonar"
    "Space Mysteries"
    "Squeezed"
    "Static Burst"
    "Surdana"
    "Swipe 2"
    "Swipe"
    "Tear Drop"
    "Throat Chant"
    "Tin Can"
    "Toy Piano"
    "Toy Scratcher"
    "Toy Snare"
    "Volt Layer"
    "Warm Cloud"
    "Water Species"
    "Wobble hARSH"
    "Worm Cave"
)

set(tarquell_resource_files "")
foreach(name IN LISTS TARQUELL_LOGO_NAMES)
    list(APPEND tarquell_resource_files "${PROJECT_SOURCE_DIR}/resources/images/${name}.png")
endforeach()
foreach(name IN LISTS TARQUELL_FACTORY_PRESET_NAMES)
    list(APPEND tarquell_resource_files "${PROJECT_SOURCE_DIR}/resources/presets/${name}.prst")
endforeach()

juce_add_binary_data(TarquellResources SOURCES ${tarquell_resource_files})

# JUCE regenerates the arrays only when the list of files changes; make edits
# to the files themselves rebuild them too.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TarquellResources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${tarquell_resource_files})

# The identifier table that the lookup is compiled from: one line per file, in
# the same order, with the identifier that JUCE gives the file's array (every
# character that is not a letter or a digit becomes "_", and a leading digit
# gets "_" in front). A mismatch with JUCE's naming fails to compile.
set(tarquell_resource_list "")
set(tarquell_resource_index 0)
foreach(file IN LISTS tarquell_resource_files)
    get_filename_component(file_name "${file}" NAME)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" identifier "${file_name}")
    if(identifier MATCHES "^[0-9]")
        set(identifier "_${identifier}")
    endif()
    string(APPEND tarquell_resource_list
        "TQ_EMBEDDED_RESOURCE(${tarquell_resource_index}, ${identifier}, \"${file_name}\")\n")
    math(EXPR tarquell_resource_index "${tarquell_resource_index} + 1")
endforeach()

set(tarquell_resource_list_folder "${CMAKE_CURRENT_BINARY_DIR}/embedded_resources")
file(CONFIGURE
    OUTPUT "${tarquell_resource_list_folder}/EmbeddedResourceList.inc"
    CONTENT "${tarquell_resource_list}"
    @ONLY)
target_include_directories(TarquellResources INTERFACE "${tarquell_resource_list_folder}")

target_link_libraries(Tarquell PRIVATE TarquellResources)
