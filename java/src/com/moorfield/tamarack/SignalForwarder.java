package com.moorfield.tamarack;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Proxy;

/**
 * Turns POSIX signals into host actions through the JDK's signal support (jdk.unsupported),
 * reached by reflection so the build has no dependency on an internal API.
 */
final class SignalForwarder {
    private SignalForwarder() {}

    /** True when the handler was installed. */
    static boolean handle(String signalName, Runnable action) {
        try {
            Class<?> signalClass = Class.forName("sun.misc.Signal");
            Class<?> handlerClass = Class.forName("sun.misc.SignalHandler");
            Object signal = signalClass.getConstructor(String.class).newInstance(signalName);
            InvocationHandler invocation = (proxy, method, arguments) -> {
                if (method.getName().equals("handle")) {
                    action.run();
                    return null;
                }
                if (method.getName().equals("toString")) return "tamarack handler for SIG" + signalName;
                if (method.getName().equals("hashCode")) return System.identityHashCode(proxy);
                if (method.getName().equals("equals")) return proxy == arguments[0];
                return null;
            };
            Object handler = Proxy.newProxyInstance(SignalForwarder.class.getClassLoader(),
                    new Class<?>[] {handlerClass}, invocation);
            signalClass.getMethod("handle", signalClass, handlerClass).invoke(null, signal, handler);
            return true;
        } catch (ReflectiveOperationException | RuntimeException e) {
            MFLog.warn("Signal SIG" + signalName + " cannot be handled: " + e);
            return false;
        }
    }
}
