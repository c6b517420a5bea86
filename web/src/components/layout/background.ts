import background from "@/assets/images/background.png";

/** The content areas' decoration at their right edge, natural size, no repeat. */
export const contentBackground = {
  backgroundImage: `url(${background})`,
  backgroundPosition: "right top",
  backgroundRepeat: "no-repeat",
} as const;
