#!/usr/bin/env Rscript
# Writes the reference figures of the extended item statistics for a few
# classes: psych's bfi agreeableness items and generated classes, with
# psych::alpha (raw_alpha, r.drop, alpha.drop), cor, sd and e1071's
# skewness/kurtosis (type 2). Run by hand (R is not needed by the tests):
#   Rscript scripts/make-extended-fixtures.R tests/analyzer/core/stats/fixtures/extended_reference.txt
suppressPackageStartupMessages({
  library(psych)
  library(e1071)
})
args <- commandArgs(trailingOnly = TRUE)
out_path <- if (length(args) > 0) args[1] else "extended_reference.txt"

num <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))

write_class <- function(con, name, x) {
  x <- as.matrix(x)
  storage.mode(x) <- "double"
  n <- nrow(x)
  q <- ncol(x)
  total <- rowSums(x)
  a <- suppressWarnings(alpha(as.data.frame(x), check.keys = FALSE, warnings = FALSE))
  rest_r <- sapply(seq_len(q), function(k) cor(x[, k], total - x[, k]))
  # psych's r.drop is the correlation with the rest; both must agree.
  stopifnot(max(abs(rest_r - a$item.stats$r.drop)) < 1e-12)
  writeLines(sprintf("class %s %d %d", name, n, q), con)
  for (i in seq_len(n)) writeLines(paste(num(x[i, ]), collapse = " "), con)
  writeLines(paste("item_total_correlation", paste(num(cor(x, total)[, 1]), collapse = " ")), con)
  writeLines(paste("item_rest_correlation", paste(num(a$item.stats$r.drop), collapse = " ")), con)
  writeLines(paste("alpha", num(a$total$raw_alpha)), con)
  writeLines(paste("alpha_if_deleted", paste(num(a$alpha.drop$raw_alpha), collapse = " ")), con)
  writeLines(paste("sd_total", num(sd(total))), con)
  writeLines(paste("skewness_g1", num(skewness(total, type = 2))), con)
  writeLines(paste("kurtosis_g2", num(kurtosis(total, type = 2))), con)
  writeLines("end", con)
}

# Half-point scores that rise with a latent ability, with some noise.
generated_class <- function(seed, n, full_marks, weights) {
  set.seed(seed)
  ability <- rnorm(n)
  sapply(seq_along(full_marks), function(k) {
    m <- full_marks[k]
    p <- pnorm(weights[k] * ability + rnorm(n, sd = 0.8))
    pmin(m, pmax(0, round(2 * m * p) / 2))
  })
}

con <- file(out_path, "w")
agreeableness <- na.omit(bfi[, c("A1", "A2", "A3", "A4", "A5")])
write_class(con, "bfi_agreeableness_first_300", agreeableness[1:300, ])
write_class(con, "generated_45_students_6_questions",
            generated_class(20240601, 45, c(10, 10, 15, 15, 20, 30), c(1, 1.2, 0.8, 0.3, 1.5, -0.4)))
write_class(con, "generated_120_students_9_questions",
            generated_class(7, 120, c(10, 10, 10, 10, 10, 10, 10, 15, 15),
                            c(0.9, 1.1, 0.2, 1.4, 0.7, 1.0, -0.6, 1.3, 0.5)))
write_class(con, "generated_5_students_3_questions",
            generated_class(11, 5, c(5, 5, 10), c(1, 0.5, 1)))
close(con)
