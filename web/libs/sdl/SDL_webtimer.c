/* SDL's clock for the page. There is no thread to run timers on, so SDL_AddTimer and
 * SDL_SetTimer fail (the program drives its periodic work from its own frame loop), and
 * SDL_Delay gives the browser the time: with ASYNCIFY it suspends the program and returns
 * to the event loop; without it, it can only spin, which a program for the page avoids. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_timer.h"
#include "../SDL_timer_c.h"
#include "../SDL_systimer.h"

static double start;

void SDL_StartTicks(void)
{
	start = emscripten_get_now();
}

Uint32 SDL_GetTicks(void)
{
	return (Uint32)(emscripten_get_now() - start);
}

void SDL_Delay(Uint32 ms)
{
	if (emscripten_has_asyncify()) {
		emscripten_sleep(ms);
	} else {
		const double end = emscripten_get_now() + ms;
		while (emscripten_get_now() < end) {
		}
	}
}

int SDL_SYS_TimerInit(void)
{
	return 0;
}

void SDL_SYS_TimerQuit(void)
{
}

int SDL_SYS_StartTimer(void)
{
	SDL_SetError("Timers are not available in the page: drive them from the frame loop");
	return -1;
}

void SDL_SYS_StopTimer(void)
{
}
