#pragma once
// The compiled-in constants and enumerations that every part of the app shares. Enumerations are
// whole numbers: each sits in its own scope (`ConfigService::NODE_TYPE::SPELL_THE_WORD`) and
// converts to int, since node types, modes and codes arrive from the service as numbers.
#include <array>
#include <string>

class ConfigService {
public:
    struct NODE_TYPE {
        enum Type : int {
            FOLDER = 1,
            EREADER = 2,
            EWORKSHEET = 3,
            SONG = 4,
            SEESAW_SORTER = 5,
            MEMORY_TEST = 6,
            PATTERN_SEQUENCING = 7,
            SHUTTER_CLICK = 8,
            BATH_TIME_BUBBLES = 9,
            SPELL_THE_WORD = 10,
            LETTER_TRACING = 11,
            FEED_THE_SHARK = 12,
            VIDEO = 13,
            UNSCRAMBLE = 14,
            INTERACTIVE_VIDEO = 15,
            FLASH_CARDS = 16,
            GET_THE_CHEESEBALLS = 17,
            SNAP = 18,
            SCOOP = 19,
            IDENTIFY_SHAPES_AND_COLORS = 20,
            PICK_TWO_SHELLS = 21,
            SPELL_THE_WORD_2 = 22,
            FLOWER_BASKETS = 23,
            BOUNCY_CLOUD = 24,
            COMPLETE_THE_WORD = 25,
            COMPLETE_THE_WORD_2 = 26,
            LAUNDRY_DAY = 27,
            MINUTE_QUIZ = 28,
            PIN_THE_POST = 29,
            SKI_JUMP = 30,
            MEMORY_OF_LETTERS = 31,
            HIDDEN_GAME_OBJECT = 32,
            I_SPY = 33,
            MEMORY_OF_SOUNDS = 34,
            HIDDEN_SOUNDS = 35,
            SNAKE_AND_LADDER = 36,
            SHOOTING_GALLERY = 37,
            BEGINNING_SOUNDS_WHACK_A_SOUND = 38,
            BEGINNING_SOUNDS_SOUNDS_TRAIN = 39,
            WORD_FAMILIES_LISTEN_AND_SPELL = 40,
            WORD_FAMILIES_SPOT_THE_WORD = 41,
            WORD_FAMILIES_LISTEN_AND_SHOOT = 42,
            WORD_FAMILIES_TAP_A_STAR = 43,
            BLENDS_WORD_BUILDER = 44,
            BLENDS_SORT_THE_BLENDS = 45,
            BLENDS_THE_MISSING_BLEND = 46,
            ROLE_PLAY = 47,
            EXERCISE = 48,
            YOGA = 49,
            DANCING = 50,
            RHYTHMIC_ACTIVITY = 51,
        };
        static constexpr int FIRST = FOLDER;
        static constexpr int LAST = RHYTHMIC_ACTIVITY;
    };

    // Kind of a file in e-reader file names and in a lesson word's "file_list".
    struct FILE_TYPE {
        enum Type : int { PNG = 1, MP3 = 2, OGG = 3 };
    };
    struct TOOL_TYPE {
        enum Type : int { NONE = 0, PEN = 1, BRUSH = 2, STICKER = 3, ERASER = 4 };
    };
    struct PEN_SIZE {
        enum Type : int { SMALL = 5, MIDDLE = 10, LARGE = 15 };
    };
    struct WORKSHEET_SCENE_MODE {
        enum Type : int { DRAW = 1, MARK = 2, RE_DO = 3, NOTEPAD = 4 };
    };
    struct MARK_RANK {
        enum Type : int { RE_DO = 1, GOOD = 2, VERY_GOOD = 3, EXCELLENT = 4 };
    };
    struct WS_LEVEL {
        // The "no level" member is NULL_: NULL itself is the C library's macro.
        enum Type : int { NULL_ = 0, NURSERY = 1, LOWER_K = 2, UPPER_K = 3 };
    };
    struct WS_FILE_TYPE {
        enum Type : int { WORKSHEET = 1, STICKER = 2, EXEXPERIENTIAL_PROJECT = 3 };
    };
    struct SECTION_ID {
        enum Type : int { EREADER = 1, SCHOOL_ASSIGNMENT = 2, ASSIGN_LESSON = 3 };
    };
    struct LESSON_FILE_USAGE {
        enum Type : int { EREADER_COVER = 1, EWORKSHEET_COVER = 2 };
    };
    struct GAME_FILE_USAGE {
        enum Type : int { COVER = 1 };
    };
    struct LANGUAGE {
        enum Type : int { EN = 0, CN = 1 };
    };
    struct PREMIUM_CONTENT_FILE_PREFIX {
        enum Type : int { COVER = 1 };
    };
    struct WEBVIEW_TYPE {
        // DEFAULT opens the address itself.
        enum Type : int { DEFAULT = 0, YOUTUBE = 1, YOUKU = 2 };
    };

    // The web service's base address, ending in "/php/api/"; every server script's address is
    // MAIN_URL() followed by the script name. The host comes from setServerAddress (--server).
    static std::string MAIN_URL();
    // "http://host:port" (a trailing "/" is dropped); the default is the local web service.
    static void setServerAddress(const std::string& address);
    static const std::string& serverAddress();
    static constexpr const char* DEFAULT_SERVER_ADDRESS = "http://127.0.0.1:8080";

    // User types.
    static constexpr int UT_STAFF = 4;
    static constexpr int UT_PARENT = 5;
    static constexpr int UT_STUDENT = 6;

    // Reply codes compared as text.
    static inline const std::string HTTP_CODE_FB_OK = "20000";
    static inline const std::string HTTP_CODE_FB_WORKSHEET_ASSIGNED = "20100";
    static inline const std::string HTTP_CODE_INACTIVE = "2009";  // login "data"."status": not yet activated
    static inline const std::string ERR_CODE_FAILED_TO_CONNECT = "-1";  // the transport's own failure reply
    // Reply codes compared as numbers.
    static constexpr int ERR_CODE_INVALID_TOKEN = 40007;
    static constexpr int ERR_CODE_EXPIRED_TOKEN = 40009;
    static constexpr int ERR_CODE_REACH_ACCESS_CONTROL_LIMIT = 40259;
    static constexpr int ERR_CODE_WORD_DUPLICATED = 40029;  // authoring tool: word already in the group

    // Design screen and worksheet page sizes.
    static constexpr float APP_WIDTH = 1920.0f;
    static constexpr float APP_HEIGHT = 1080.0f;
    static constexpr float WORKSHEET_WIDTH = 1520.0f;
    static constexpr float WORKSHEET_HEIGHT = 980.0f;

    // Country whose notepads have 2 pages instead of 3.
    static constexpr int COUNTRY_ID_IN = 9;

    // Usage number that begins a package file name ("<usage>_<index>"): e-reader pages and covers,
    // worksheet pages, sticker sheets.
    static constexpr int FILE_USAGE_MAIN = 1;
    static constexpr int FILE_USAGE_WORKSHEET = 2;
    static constexpr int FILE_USAGE_STICKER = 3;

    // "platform_type" and "app_type" of the client version check.
    static constexpr int VER_PLATFORM_TYPE_ANDROID = 1;
    static constexpr int VER_PLATFORM_TYPE_IOS = 2;
    static constexpr int VER_APP_TYPE_ELUMORA_APP = 5;

    // File name ending by GAME_FILE_USAGE.
    static inline const std::array<std::string, 2> GAME_FILE_USAGE_EXTENSION = {"", ".png"};

    // Stored-settings keys.
    static inline const std::string GLOBAL_PACKAGE_PREF_KEY = "Global_Package_Version";
    static inline const std::string EREADER_PREFKEY = "EBook_Content_Version";
    static inline const std::string EREADER_COVER_PREFKEY = "EBook_Cover_Version";
    static inline const std::string EWORKSHEET_PREFKEY = "EWorkSheet_Content_Version";
    static inline const std::string PREMIUM_LEVEL_COVER_PREFKEY = "Premium_Level_Cover_Version";  // not used
    static inline const std::string PREMIUM_LEVEL_CONTENT_PREFKEY = "Premium_Level_Content_Version";
    static inline const std::string PREMIUM_UNIT_COVER_PREFKEY = "Premium_Unit_Cover_Version";
    static inline const std::string PREMIUM_UNIT_CONTENT_PREFKEY = "Premium_Unit_Content_Version";
};
