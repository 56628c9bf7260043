/*
 * Keeps the process's JavaVM and gives each calling thread its JNIEnv, attaching the thread if the
 * VM does not know it yet. setJavaVM has to come first: it stores the VM and creates the thread
 * key through which getEnv arranges the later detach. Text crosses as UTF-16 and is converted code
 * point by code point, because JNI's own UTF functions use a modified UTF-8.
 */
#include "engine/platform/JniHelper.h"

#include <pthread.h>

#include <atomic>

namespace engine {

namespace {

std::atomic<JavaVM*> gJavaVM{nullptr};
pthread_key_t gDetachKey;
pthread_once_t gDetachKeyOnce = PTHREAD_ONCE_INIT;

// Runs at thread exit, and only where the key holds a non-null value, which getEnv sets after
// attaching.
void detachCurrentThread(void*) {
    if (JavaVM* vm = gJavaVM.load()) vm->DetachCurrentThread();
}

void createDetachKey() {
    pthread_key_create(&gDetachKey, detachCurrentThread);
}

// U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; malformed input gives U+FFFD, one for each byte that
// cannot start a sequence and one for each sequence that breaks off.
std::uint32_t decodeUtf8(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // C0 and C1 could only start overlong forms and F5 upward would pass U+10FFFF, so they get
    // length 0, like stray continuation bytes.
    const int length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : (lead >> 4) == 0xE           ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) {
            // Resumes at the byte that broke the sequence, not after it, so E2 41 gives U+FFFD and
            // then "A".
            i = at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(at) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    // Smallest code point for each length, indexed by length; it rejects overlong forms such as E0
    // 80 80, which decodes to 0, below 0x800.
    static const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    // The key exists before the VM is published, so a thread that sees the VM in getEnv can use
    // the key.
    pthread_once(&gDetachKeyOnce, createDetachKey);
    gJavaVM.store(vm);
}

JavaVM* JniHelper::getJavaVM() {
    return gJavaVM.load();
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = gJavaVM.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Only threads we attached are detached at their exit.
    pthread_setspecific(gDetachKey, env);
    return env;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name,
                                    const char* signature) {
    // Reset first, so every failing return leaves null members.
    info = JniMethodInfo{};
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        clearException(env);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (!method) {
        clearException(env);
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

std::string JniHelper::jstringToString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env);
        return std::string();
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        std::uint32_t unit = chars[i];
        // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        appendUtf8(out, unit);
    }
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    std::u16string units;
    // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = decodeUtf8(text, i);
        if (cp >= 0x10000) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
            // and lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (cp >> 10));
            units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!result) clearException(env);
    return result;
}

}  // namespace engine
