package com.moorfield.tamarack;

/** The class's name alone, without any method: a Java side the core's calls cannot find. */
public final class TamarackApplication {}
