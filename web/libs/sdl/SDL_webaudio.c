/* SDL audio driver for the page: WebAudio pulls the sound, SDL's callback makes it.
 *
 * There is no audio thread. OpenAudio returns 1, which tells SDL_OpenAudio not to start
 * one; instead a ScriptProcessorNode asks for a block of samples on the page's main thread
 * whenever its buffer runs low, and SDL_WebAudio_Fill runs the program's callback (for
 * SDL_mixer, its mixer) as many times as the block needs. The browser calls it between two
 * of the program's own turns (a frame handed back to the browser, or an SDL_Delay under
 * ASYNCIFY), so it never interrupts the program inside SDL_LockAudio; should it ever, the
 * block is silence.
 *
 * The AudioContext is asked for the program's rate; a browser that refuses gets its own
 * rate, which goes back to the program through SDL_OpenAudio's obtained spec (SDL_mixer
 * mixes at it). Browsers create the context suspended until the page has had a touch or a
 * key: the page resumes Module.webAudio.context then. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_audio.h"
#include "../SDL_audio_c.h"
#include "../SDL_audiomem.h"
#include "../SDL_sysaudio.h"

/* The driver's functions name their device `this`, as SDL's own drivers do. */
#undef _THIS
#define _THIS SDL_AudioDevice *this

#define WEBAUDIO_DRIVER_NAME "webaudio"

struct SDL_PrivateAudioData {
	Uint8 *mixbuf;   /* one callback's worth, after any conversion */
	int mixlen;      /* bytes of it in use */
	int used;        /* bytes of it already handed to the page */
	float *out;      /* the block for the page, interleaved */
	int outframes;   /* its capacity in frames */
	int locks;
};

static SDL_AudioDevice *playing;

static void WEBAUD_LockAudio(_THIS)
{
	++this->hidden->locks;
}

static void WEBAUD_UnlockAudio(_THIS)
{
	--this->hidden->locks;
}

static void produce(_THIS)
{
	struct SDL_PrivateAudioData *h = this->hidden;
	Uint8 *stream = this->convert.needed ? this->convert.buf : h->mixbuf;
	int len = this->convert.needed ? this->convert.len : this->spec.size;
	SDL_memset(stream, this->convert.needed && this->convert.src_format == AUDIO_U8 ? 0x80 : this->spec.silence, len);
	if (!this->paused && h->locks == 0) {
		this->spec.callback(this->spec.userdata, stream, len);
	}
	if (this->convert.needed) {
		SDL_ConvertAudio(&this->convert);
		SDL_memcpy(h->mixbuf, this->convert.buf, this->convert.len_cvt);
		h->mixlen = this->convert.len_cvt;
	} else {
		h->mixlen = this->spec.size;
	}
	h->used = 0;
}

/* Called by the page: `frames` frames of float samples, interleaved, or NULL. */
EMSCRIPTEN_KEEPALIVE float *SDL_WebAudio_Fill(int frames)
{
	SDL_AudioDevice *this = playing;
	struct SDL_PrivateAudioData *h;
	const int channels = this ? this->spec.channels : 0;
	int done = 0;
	if (!this || frames <= 0) return NULL;
	h = this->hidden;
	if (frames > h->outframes) {
		float *bigger = (float *)SDL_realloc(h->out, sizeof(float) * frames * channels);
		if (!bigger) return NULL;
		h->out = bigger;
		h->outframes = frames;
	}
	while (done < frames) {
		const Sint16 *from;
		int n, i;
		if (h->used >= h->mixlen) produce(this);
		from = (const Sint16 *)(h->mixbuf + h->used);
		n = (h->mixlen - h->used) / (2 * channels);
		if (n > frames - done) n = frames - done;
		if (n <= 0) break;
		for (i = 0; i < n * channels; ++i) {
			h->out[done * channels + i] = from[i] * (1.0f / 32768.0f);
		}
		h->used += n * channels * 2;
		done += n;
	}
	for (; done < frames; ++done) {
		int c;
		for (c = 0; c < channels; ++c) h->out[done * channels + c] = 0.0f;
	}
	return h->out;
}

static int WEBAUD_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	int rate;
	spec->format = AUDIO_S16SYS;
	if (spec->channels > 2) spec->channels = 2;
	rate = EM_ASM_INT({
		var Context = window.AudioContext || window.webkitAudioContext;
		var context;
		try {
			context = new Context({ sampleRate: $0 });
		} catch (e) {
			try {
				context = new Context();
			} catch (e2) {
				return 0;
			}
		}
		Module.webAudio = ({ context: context, node: null, channels: $1, blocks: 0, level: 0 });
		return context.sampleRate | 0;
	}, spec->freq, spec->channels);
	if (rate <= 0) {
		SDL_SetError("WebAudio is not available");
		return -1;
	}
	spec->freq = rate;
	SDL_CalculateAudioSpec(spec);

	this->hidden->mixbuf = (Uint8 *)SDL_AllocAudioMem(spec->size);
	if (!this->hidden->mixbuf) {
		SDL_OutOfMemory();
		return -1;
	}
	this->hidden->mixlen = 0;
	this->hidden->used = 0;
	playing = this;

	/* About 85 ms a block: a frame of the program may take its time without a gap. */
	EM_ASM({
		var audio = Module.webAudio;
		var frames = 256;
		while (frames < 16384 && frames < audio.context.sampleRate * 0.085) frames *= 2;
		var channels = audio.channels;
		var node = audio.context.createScriptProcessor(frames, 0, channels);
		node.onaudioprocess = function(event) {
			var out = event.outputBuffer;
			var n = out.length;
			var at = 0;
			try {
				at = Module['_SDL_WebAudio_Fill'](n) >> 2;
			} catch (e) {
				at = 0;
			}
			for (var c = 0; c < channels; ++c) {
				var data = out.getChannelData(c);
				if (!at) {
					data.fill(0);
					continue;
				}
				for (var i = 0; i < n; ++i) data[i] = HEAPF32[at + c + i * channels];
			}
			audio.blocks++;
			audio.level = 0;
			if (at) {
				var first = out.getChannelData(0);
				for (var k = 0; k < n; ++k) audio.level = Math.max(audio.level, Math.abs(first[k]));
			}
		};
		node.connect(audio.context.destination);
		audio.node = node;
	});
	/* Not 0: no audio thread. */
	return 1;
}

static void WEBAUD_CloseAudio(_THIS)
{
	EM_ASM({
		var audio = Module.webAudio;
		if (!audio) return;
		if (audio.node) {
			audio.node.onaudioprocess = null;
			audio.node.disconnect();
		}
		try {
			audio.context.close();
		} catch (e) {
		}
		Module.webAudio = null;
	});
	if (playing == this) playing = NULL;
	if (this->hidden->mixbuf) SDL_FreeAudioMem(this->hidden->mixbuf);
	this->hidden->mixbuf = NULL;
	SDL_free(this->hidden->out);
	this->hidden->out = NULL;
	this->hidden->outframes = 0;
}

static void WEBAUD_WaitAudio(_THIS)
{
}

static void WEBAUD_PlayAudio(_THIS)
{
}

static Uint8 *WEBAUD_GetAudioBuf(_THIS)
{
	return this->hidden->mixbuf;
}

static int WEBAUD_Available(void)
{
	return EM_ASM_INT({
		return typeof window !== 'undefined' && !!(window.AudioContext || window.webkitAudioContext);
	});
}

static void WEBAUD_DeleteDevice(SDL_AudioDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_AudioDevice *WEBAUD_CreateDevice(int devindex)
{
	SDL_AudioDevice *this = (SDL_AudioDevice *)SDL_malloc(sizeof(SDL_AudioDevice));
	if (this) {
		SDL_memset(this, 0, sizeof *this);
		this->hidden = (struct SDL_PrivateAudioData *)SDL_malloc(sizeof *this->hidden);
	}
	if (!this || !this->hidden) {
		SDL_OutOfMemory();
		SDL_free(this);
		return NULL;
	}
	SDL_memset(this->hidden, 0, sizeof *this->hidden);
	this->OpenAudio = WEBAUD_OpenAudio;
	this->WaitAudio = WEBAUD_WaitAudio;
	this->PlayAudio = WEBAUD_PlayAudio;
	this->GetAudioBuf = WEBAUD_GetAudioBuf;
	this->CloseAudio = WEBAUD_CloseAudio;
	this->LockAudio = WEBAUD_LockAudio;
	this->UnlockAudio = WEBAUD_UnlockAudio;
	this->free = WEBAUD_DeleteDevice;
	return this;
}

AudioBootStrap WEBAUD_bootstrap = {
	WEBAUDIO_DRIVER_NAME, "WebAudio, filled on the page's main thread",
	WEBAUD_Available, WEBAUD_CreateDevice
};
