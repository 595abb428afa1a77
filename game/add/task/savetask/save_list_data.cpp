/*
 * Supplies the text ids of the chapter subtitles, looked up by an index from 0 to 21.
 */
#include "game/add/task/savetask/save_list_data.h"

const uint32_t kChapterSubtitleTexts[kChapterSubtitleCount] = {
    80717,  80718,  80719,  80720,  80721,  80722,  80723,  80724,  80725,  80726,  80727,
    80728,  500034, 500035, 500036, 500037, 500038, 500039, 500040, 500041, 500042, 500043,
};
